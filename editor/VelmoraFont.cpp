#include "editor/VelmoraFont.h"
#include "engine/JuceVersion.h"

#include <BinaryData.h>

#include <array>

namespace velmora
{
namespace
{
const juce::String preferredFamily ("Avenir Next");

bool preferredFamilyInstalled()
{
    static const bool installed = juce::Font::findAllTypefaceNames().contains (preferredFamily);
    return installed;
}

// Without Avenir Next JUCE 7 hands back an empty typeface with guessed metrics and no bold, and
// every machine would draw a different picture; the bundled Lato, close to Avenir Next in
// proportions, keeps them all alike.
juce::Typeface::Ptr bundledTypeface (int styleFlags)
{
    static const std::array<juce::Typeface::Ptr, 4> faces {
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoRegular_ttf,
                                                 (size_t) BinaryData::LatoRegular_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBold_ttf,
                                                 (size_t) BinaryData::LatoBold_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoItalic_ttf,
                                                 (size_t) BinaryData::LatoItalic_ttfSize),
        juce::Typeface::createSystemTypefaceFor (BinaryData::LatoBoldItalic_ttf,
                                                 (size_t) BinaryData::LatoBoldItalic_ttfSize)
    };

    const auto bold = (styleFlags & 1) != 0;
    const auto italic = styleFlags >= 2;
    return faces[(size_t) ((italic ? 2 : 0) + (bold ? 1 : 0))];
}

// JUCE sizes a font by ascent + descent. Lato's span 1.2 em and Avenir Next's about 1.37 em, so at
// the same height Lato's letters would be some 14 % larger than those the layout was drawn with,
// and the longest lines would be squeezed into their boxes. At 0.88 of the height Lato has Avenir
// Next's em.
constexpr float substituteScale = 0.88f;
} // namespace

juce::String styleName (int styleFlags)
{
    const auto bold = (styleFlags & 1) != 0;

    if (styleFlags < 2)
        return bold ? "Bold" : "Regular";

    return bold ? "Bold Italic" : "Italic";
}

juce::Font font (float height, int styleFlags)
{
    if (preferredFamilyInstalled())
        return juceVersion::font (preferredFamily, styleName (styleFlags), height);

    if (auto face = bundledTypeface (styleFlags))
        return juceVersion::font (face, height * substituteScale);

    return juceVersion::font (preferredFamily, styleName (styleFlags), height);
}
} // namespace velmora
