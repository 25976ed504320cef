#include "EditorTestSupport.h"
#include "engine/JuceVersion.h"

#include <vector>

using editor_testing::EditorTest;

namespace
{
// One fixed text of the editor (or every text a place can show), the font it is drawn in and the
// room it is drawn into. Labels and buttons squeeze a text that is too wide; drawText cuts it.
struct TextBox
{
    juce::String place;
    juce::StringArray texts;
    juce::Font font;
    juce::Rectangle<float> box;
};

juce::Rectangle<float> labelTextArea (juce::Label& label)
{
    auto& lookAndFeel = dynamic_cast<juce::Label::LookAndFeelMethods&> (label.getLookAndFeel());
    return lookAndFeel.getLabelBorderSize (label).subtractedFrom (label.getLocalBounds()).toFloat();
}

juce::Font labelFont (juce::Label& label)
{
    return dynamic_cast<juce::Label::LookAndFeelMethods&> (label.getLookAndFeel()).getLabelFont (label);
}

// The room JUCE's button drawing leaves for the text: indents that grow with the font's height
// and shrink on connected edges, 4 px above and below.
TextBox buttonText (juce::TextButton& button)
{
    auto& lookAndFeel = dynamic_cast<juce::TextButton::LookAndFeelMethods&> (button.getLookAndFeel());
    const auto font = lookAndFeel.getTextButtonFont (button, button.getHeight());
    const auto yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const auto cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    return { "button " + button.getButtonText(), { button.getButtonText() }, font,
             juce::Rectangle<int> (leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent,
                                   button.getHeight() - 2 * yIndent).toFloat() };
}

// Every text a knob's value box can show, sampled finely over the whole range.
juce::StringArray valueTexts (juce::Slider& slider)
{
    juce::StringArray texts;
    for (int i = 0; i <= 2000; ++i)
        texts.addIfNotAlreadyThere (slider.getTextFromValue (slider.proportionOfLengthToValue (i / 2000.0)));
    return texts;
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return juceVersion::textWidth (font, text);
}

std::vector<TextBox> editorTexts (BorstenharfeEditor& editor)
{
    std::vector<TextBox> rows;

    // Header panel: maker name, product name between its rules (each at least 6 px long and 8 px
    // from the text), tagline.
    rows.push_back ({ "maker name", { "Velmora Soft" },
                      velmora::font (38.0f, juce::Font::bold).withExtraKerningFactor (-0.01f), { 122, 12, 260, 48 } });
    rows.push_back ({ "product name", { "BORSTENHARFE" },
                      velmora::font (13.5f, juce::Font::bold).withExtraKerningFactor (0.3f),
                      { 122 + 14, 60, 208 - 2 * 14, 18 } });
    rows.push_back ({ "tagline", { juce::String::fromUTF8 (u8"Harmonye de pourceaux – The Zezezidi") },
                      velmora::font (12.0f, juce::Font::italic), { 122, 78, 340, 18 } });

    // Every label on the panel (captions, knob captions, credits) and every knob's value box.
    for (auto* child : editor.getContent().getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            rows.push_back ({ "label " + label->getText().substring (0, 20), { label->getText() }, labelFont (*label),
                              labelTextArea (*label) });

    for (auto& knob : editor.getKnobs())
    {
        auto& slider = knob.slider;
        auto& box = editor_testing::valueBox (slider);
        rows.push_back ({ "value of " + slider.getTitle(), valueTexts (slider), labelFont (box), labelTextArea (box) });
    }

    for (size_t k = 0; k < 4; ++k)
        rows.push_back (buttonText (editor.getCallButton (k)));
    for (size_t i = 0; i < 2; ++i)
        rows.push_back (buttonText (editor.getSourceButton (i)));

    // Pig stall: a slot of 948 / 7 per pig, name and octave on the floor, bubble 14 px narrower.
    const auto slot = 948.0f / (float) PigStall::numPigs;
    juce::StringArray names, ranges, words, noteLines;
    for (int pig = 0; pig < PigStall::numPigs; ++pig)
    {
        names.add (PigStall::pigName (pig));
        ranges.add (PigStall::octaveRange (pig));
    }
    for (int choice = 0; choice < 4; ++choice)
        for (int note = PigStall::lowestNote; note < PigStall::lowestNote + 12 * PigStall::numPigs; ++note)
        {
            words.addIfNotAlreadyThere (PigStall::callWord (choice, note));
            noteLines.addIfNotAlreadyThere (PigStall::noteLine (note));
        }

    rows.push_back ({ "pig names", names, velmora::font (12.5f, juce::Font::bold), { 0, 0, slot, 15 } });
    rows.push_back ({ "octave ranges", ranges, velmora::font (10.5f, juce::Font::plain), { 0, 0, slot, 15 } });
    rows.push_back ({ "bubble call words", words, velmora::font (14.0f, juce::Font::bold), { 0, 0, slot - 14, 22 } });
    rows.push_back ({ "bubble note lines", noteLines, velmora::font (11.5f, juce::Font::plain), { 0, 0, slot - 14, 18 } });

    // The keyboard writes its C keys in its own font, 0.8 wide, one pixel in from the key's left edge.
    auto& keyboard = editor.getKeyboard();
    juce::StringArray keyLabels;
    for (int note = keyboard.getRangeStart(); note <= keyboard.getRangeEnd(); note += 12)
        keyLabels.add (keyboard.getWhiteNoteText (note));
    rows.push_back ({ "keyboard labels", keyLabels,
                      juceVersion::font (juce::jmin (12.0f, keyboard.getKeyWidth() * 0.9f)).withHorizontalScale (0.8f),
                      { 0, 0, keyboard.getKeyWidth() - 1.0f, (float) keyboard.getHeight() - 2.0f } });

    return rows;
}
} // namespace

TEST_F (EditorTest, EveryFixedTextFitsItsBoxUnsqueezed)
{
    for (const auto& row : editorTexts (*editor))
    {
        SCOPED_TRACE (row.place.toStdString());
        ASSERT_FALSE (row.texts.isEmpty());

        auto widest = row.texts[0];
        for (const auto& text : row.texts)
            if (textWidth (row.font, text) > textWidth (row.font, widest))
                widest = text;

        const auto width = textWidth (row.font, widest);
        EXPECT_GT (width, 0.0f) << "no glyphs for \"" << widest << "\"";
        EXPECT_LE (width, row.box.getWidth())
            << "\"" << widest << "\" is " << width << " wide in a box of " << row.box.getWidth();
        EXPECT_LE (row.font.getHeight(), row.box.getHeight())
            << "\"" << widest << "\" is " << row.font.getHeight() << " high in a box of " << row.box.getHeight();
    }
}
