/*
 * Paints the fixed background of the window: gradient, accent line, badge, names and tagline.
 * paint either draws these shapes directly or copies them from a picture that paintDirectly filled
 * earlier, so both ways share one drawing routine. Positions are in the panel's design units.
 */
#include "editor/BorstenharfeEditor.h"

#include <BinaryData.h>

BorstenharfeEditor::Content::Content()
{
    // The length is passed because the embedded data is handled as a block of bytes. If parsing
    // fails, badge stays null and the panel is painted without it.
    const juce::String svg = juce::String::fromUTF8 (BinaryData::velmorabadge_svg, BinaryData::velmorabadge_svgSize);

    // JUCE 7 has no createFromSVGString: parse the text, then build the drawable from the XML.
    if (auto xml = juce::parseXML (svg))
        badge = juce::Drawable::createFromSVG (*xml);
}

BorstenharfeEditor::Content::~Content() = default;

// Nothing on the panel moves: painted once per size and scale, then copied.
void BorstenharfeEditor::Content::paint (juce::Graphics& g)
{
    // The final true promises that every pixel is covered, which holds because paintDirectly
    // begins with fillAll.
    if (usesCachedPicture)
        picture.draw (g, getLocalBounds().toFloat(), [this] (juce::Graphics& pg) { paintDirectly (pg); }, true);
    else
        paintDirectly (g);
}

void BorstenharfeEditor::Content::paintDirectly (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();

    // A radial gradient centred on the top edge. Its radius is 0.8 of the height, 544 units at
    // 680, and the last colour continues beyond it.
    juce::ColourGradient background (juce::Colour (0xff12386e), 0.5f * W, 0.0f,
                                     juce::Colour (0xff061430), 0.5f * W, 0.8f * H, true);
    background.addColour (0.55, juce::Colour (0xff0a2147));
    g.setGradientFill (background);
    g.fillAll();

    juce::ColourGradient accent (juce::Colour (0xffffcf3f), 0.0f, 0.0f, juce::Colour (0xff2aa7ff), W, 0.0f, false);
    accent.addColour (0.5, juce::Colour (0xffff7a2a));
    g.setGradientFill (accent);
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, 3.0f));

    if (badge != nullptr)
        badge->drawWithin (g, { 18.0f, 12.0f, 88.0f, 88.0f }, juce::RectanglePlacement::centred, 1.0f);

    const auto makerFont = velmora::font (38.0f, juce::Font::bold).withExtraKerningFactor (-0.01f);
    juce::AttributedString maker;
    maker.append ("Velmora ", makerFont, juce::Colour (0xffffffff));
    maker.append ("Soft", makerFont, juce::Colour (0xff2aa7ff));
    maker.setJustification (juce::Justification::left);
    maker.setWordWrap (juce::AttributedString::none);
    maker.draw (g, { 122.0f, 12.0f, 260.0f, 48.0f });

    const auto productFont = velmora::font (13.5f, juce::Font::bold).withExtraKerningFactor (0.3f);
    const juce::String product ("BORSTENHARFE");
    juce::GlyphArrangement measure;
    // The huge width keeps the line from being cut short, so the full text is measured.
    measure.addCurtailedLineOfText (productFont, product, 0.0f, 0.0f, 1.0e10f, true);
    const auto textWidth = measure.getBoundingBox (0, -1, true).getWidth();
    // Centres the name between 122 and 330. A text 120 wide starts at 166; the left rule then runs
    // from 122 to 158 and the right one from 294 to 330, each 8 away from the text.
    const auto x0 = 122.0f + (208.0f - textWidth) * 0.5f;

    g.setColour (juce::Colour (0xff2f7fc4));
    // The minimum of 6 keeps a short rule even when the text leaves no room.
    g.fillRect (juce::Rectangle<float> (122.0f, 68.0f, juce::jmax (6.0f, x0 - 130.0f), 1.0f));
    g.fillRect (juce::Rectangle<float> (x0 + textWidth + 8.0f, 68.0f,
                                        juce::jmax (6.0f, 330.0f - x0 - textWidth - 8.0f), 1.0f));

    g.setColour (juce::Colour (0xff8fd0ff));
    g.setFont (productFont);
    // 73 is the text's baseline, so the rules at 68 run beside the letters, not under them.
    g.drawSingleLineText (product, juce::roundToInt (x0), 73, juce::Justification::left);

    g.setColour (juce::Colour (0xffa9bbd6));
    g.setFont (velmora::font (12.0f, juce::Font::italic));
    g.drawText (juce::String::fromUTF8 (u8"Harmonye de pourceaux – The Zezezidi"),
                juce::Rectangle<float> (122.0f, 78.0f, 340.0f, 18.0f), juce::Justification::centredLeft, true);
}
