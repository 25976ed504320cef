/*
 * Chooses between JUCE 7 and JUCE 8 calls at compile time through BORSTENHARFE_JUCE8, so callers
 * need no version check of their own. Under JUCE 8 the three font functions all ask for the legacy
 * metrics, and settleParameters copies each parameter's exact value into its atomic and its tree
 * entry.
 */
#include "engine/JuceVersion.h"

#include <juce_audio_processors/juce_audio_processors.h>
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

void settleParameters (juce::AudioProcessorValueTreeState& state)
{
#if BORSTENHARFE_JUCE8
    static const juce::Identifier idProperty ("id"), valueProperty ("value");
    for (auto* p : state.processor.getParameters())
    {
        // A plain AudioProcessorParameter has neither an ID nor a range to convert through, so it
        // is skipped.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr)
            continue;

        // What JUCE 7 plays and saves: the parameter's value through its range both ways.
        const float exact = parameter->convertFrom0to1 (parameter->getValue());
        // Null when the parameter does not belong to this state.
        if (auto* played = state.getRawParameterValue (parameter->paramID))
            played->store (exact);
        // The null undo manager keeps this correction out of any undo history.
        if (auto child = state.state.getChildWithProperty (idProperty, parameter->paramID); child.isValid())
            child.setProperty (valueProperty, exact, nullptr);
    }
#else
    juce::ignoreUnused (state);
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
