// The standalone's "Stimmung": what it shows and does, and factory sounds played in the tuning chosen.

#include "app/FactorySounds.h"
#include "app/OptionsMenu.h"
#include "app/TuningMenu.h"
#include "support/ProcessorFixture.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// A copy of what one menu row shows, so that it can be kept after the menu it came from is gone.
// An id of 0 marks a separator.
struct Shown
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

std::vector<Shown> tuningItems (BorstenharfeProcessor& processor)
{
    // Built anew on each call, so the rows show the tuning of that moment. The menu has to stay in
    // scope to the end, because tuning points into it.
    const auto menu = optionsMenu::create (&processor);
    juce::PopupMenu::MenuItemIterator items (menu);
    const juce::PopupMenu* tuning = nullptr;
    while (items.next())
        if (items.getItem().text == "Stimmung")
            tuning = items.getItem().subMenu.get();
    EXPECT_FALSE (items.next()) << "Stimmung comes last";
    // An empty list makes expectItems() fail on the size instead of following a null pointer here.
    if (tuning == nullptr)
        return {};

    std::vector<Shown> shown;
    juce::PopupMenu::MenuItemIterator entries (*tuning);
    while (entries.next())
    {
        const auto& item = entries.getItem();
        shown.push_back ({ item.isSeparator ? 0 : item.itemID, item.text, item.isEnabled, item.isTicked });
    }
    return shown;
}

void expectItems (const std::vector<Shown>& shown, const std::vector<Shown>& expected)
{
    // Stops before the loop could index past the shorter list. ASSERT_EQ returns from this helper
    // only, so the calling test carries on.
    ASSERT_EQ (shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].text);
        EXPECT_EQ (shown[i].id, expected[i].id);
        EXPECT_EQ (shown[i].text, expected[i].text);
        // Whether a separator is enabled or ticked has no meaning to the user, so it is not
        // compared.
        if (expected[i].id != 0)
        {
            EXPECT_EQ (shown[i].enabled, expected[i].enabled);
            EXPECT_EQ (shown[i].ticked, expected[i].ticked);
        }
    }
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (TuningMenu, ShowsTheTuningAndOffersFilesAndEqualTemperament)
{
    BorstenharfeProcessor processor;
    // With nothing loaded there are no rows for a mapping or retuned keys, and equal temperament
    // is ticked but disabled, since it is already in force.
    expectItems (tuningItems (processor), { { tuningMenu::scaleShown, "Skala: 12 gleiche Stufen je Oktave", false, false },
                                            { 0, "", false, false },
                                            { tuningMenu::loadScale, "Skala laden (.scl)...", true, false },
                                            { tuningMenu::loadMapping, "Tastenbelegung laden (.kbm)...", true, false },
                                            { 0, "", false, false },
                                            { tuningMenu::equalTemperament, "Gleichstufige Stimmung", false, true } });

    // loadScale() and loadMapping() return something that tests true on failure, hence
    // ASSERT_FALSE.
    ASSERT_FALSE (processor.getTuning().loadScale (justMajorText, "ptolemy.scl"));
    ASSERT_FALSE (processor.getTuning().loadMapping (whiteKeysText, "weisse-tasten.kbm"));
    // JUCE requires prepareToPlay() before the first block; the 64 samples match the buffer below.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // Names two keys, 61 and 63, which is where the "2 Tasten" expected below comes from.
    const auto change = singleNoteTuningChange (false, { { 61, 61.0 }, { 63, 63.0 } });
    midi.addEvent (change.data(), static_cast<int> (change.size()), 0);
    // The retuning travels as MIDI, so it takes a processed block to arrive; the menu must be read
    // after this.
    processor.processBlock (buffer, midi);

    // The scale appears by the description inside its text, the mapping by its file name. Equal
    // temperament is now a real choice: enabled and no longer ticked.
    expectItems (tuningItems (processor), { { tuningMenu::scaleShown, "Skala: Ptolemy's Intense Diatonic, just C major", false, false },
                                            { tuningMenu::mappingShown, "Tastenbelegung: weisse-tasten.kbm", false, false },
                                            { tuningMenu::retunedShown, "Per MIDI umgestimmt: 2 Tasten", false, false },
                                            { 0, "", false, false },
                                            { tuningMenu::loadScale, "Skala laden (.scl)...", true, false },
                                            { tuningMenu::loadMapping, "Tastenbelegung laden (.kbm)...", true, false },
                                            { 0, "", false, false },
                                            { tuningMenu::equalTemperament, "Gleichstufige Stimmung", true, false } });

    // A scale without a description shows its file's name.
    ASSERT_FALSE (processor.getTuning().loadScale ("\n 1\n 3/1\n", "tritave.scl"));
    // The text just loaded starts with a line break, so the first line, where a .scl file has its
    // description, is empty.
    EXPECT_EQ (tuningItems (processor)[0].text, "Skala: tritave.scl");
}

TEST (TuningMenu, AFactorySoundKeepsTheTuning)
{
    BorstenharfeProcessor processor;
    ASSERT_FALSE (processor.getTuning().loadScale (equalDivisionsText (19), "19edo.scl"));

    const auto menu = optionsMenu::create (&processor);
    juce::PopupMenu::MenuItemIterator items (menu, true);
    // Stays 0 if the name is not found; loadFactorySound() refuses 0, so the assertion below then
    // ends the test.
    int chosen = 0;
    while (items.next())
        if (items.getItem().text == "Alter Eber")
            chosen = items.getItem().itemID;
    ASSERT_TRUE (optionsMenu::loadFactorySound (chosen, processor));

    // The age proves that the sound was really loaded; without it, an untouched tuning would prove
    // nothing.
    EXPECT_FLOAT_EQ (rawValue (processor, "age"), 1.0f);
    EXPECT_EQ (processor.getTuning().scaleDescription(), "19 equal divisions of the octave");

    // Equal temperament stays what it is: the sound's state byte for byte.
    BorstenharfeProcessor plain;
    // The ID was found in a menu built for the other processor, yet it selects the same sound
    // here. No scale is loaded into this one, so its state must equal the stored one.
    ASSERT_TRUE (optionsMenu::loadFactorySound (chosen, plain));
    EXPECT_EQ (saveState (plain), factorySounds::named ("Alter Eber")->state);
}
