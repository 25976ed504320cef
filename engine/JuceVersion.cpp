#include "engine/JuceVersion.h"

#include <juce_graphics/juce_graphics.h>

namespace juceVersion
{
juce::Font font (const juce::String& family, const juce::String& style, float height)
{
#if BORSTENHARFE_JUCE8
    return juce::Font (juce::FontOptions (family, style, height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (family, style, height);
#endif
}

juce::Font font (const juce::Typeface::Ptr& typeface, float height)
{
#if BORSTENHARFE_JUCE8
    return juce::Font (juce::FontOptions (typeface).withHeight (height).withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (typeface).withHeight (height);
#endif
}

juce::Font font (float height)
{
#if BORSTENHARFE_JUCE8
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return juce::Font (height);
#endif
}

float textWidth (const juce::Font& font, const juce::String& text)
{
#if BORSTENHARFE_JUCE8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace juceVersion
