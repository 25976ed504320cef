/*
 * Pins down what the standalone program shows and does: its name and version, where its settings
 * live, the layout of the options menu, and how a menu choice becomes a loaded sound. The menu is
 * built by optionsMenu::create() and read row by row with JUCE's iterator instead of being shown.
 * An item ID found that way goes to optionsMenu::loadFactorySound(), after which the processor's
 * saved state and the editor's controls are compared with the sound's own state.
 */
#include "app/FactorySounds.h"
#include "app/OptionsMenu.h"
#include "app/SettingsFile.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <set>

TEST (StandaloneShell, NameAndVersionAreTheApplications)
{
    EXPECT_EQ (settingsFile::applicationName(), "Borstenharfe");
    EXPECT_EQ (settingsFile::applicationVersion(), "1.0.0");
}

TEST (StandaloneShell, SettingsFileIsNamedAfterTheApplicationInTheUserFolder)
{
    const auto options = settingsFile::options();

    EXPECT_EQ (options.applicationName, "Borstenharfe");
    EXPECT_EQ (options.filenameSuffix, ".settings");
    EXPECT_EQ (options.osxLibrarySubFolder, "Application Support");
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    // A negative delay keeps PropertiesFile from saving on its own after a change; 0 would write
    // at once.
    EXPECT_LT (options.millisecondsBeforeSaving, 0) << "written by the program's autosave, not JUCE's timer";
   #if JUCE_LINUX
    EXPECT_EQ (options.getDefaultFile(),
               juce::File ("~/.config").getChildFile ("Borstenharfe.settings"));
   #endif
}

TEST (StandaloneShell, OptionsMenuHasTheFourItemsInOrderThenTheFactorySounds)
{
    // In a separator row the ID and text are placeholders that the loop does not compare.
    struct Entry
    {
        int id;
        const char* text;
        bool separator;
    };
    const Entry expected[] = { { 1, "Audio/MIDI Settings...", false },
                               { 0, "", true },
                               { 2, "Save current state...", false },
                               { 3, "Load a saved state...", false },
                               { 0, "", true },
                               { 4, "Reset to default state", false } };

    const auto menu = optionsMenu::create();
    // The iterator stays on the top level, so a submenu counts as one row. It points into the
    // menu, which must outlive it.
    juce::PopupMenu::MenuItemIterator items (menu);
    for (const auto& entry : expected)
    {
        ASSERT_TRUE (items.next());
        const auto& item = items.getItem();
        EXPECT_EQ (item.isSeparator, entry.separator) << entry.text;
        if (! entry.separator)
        {
            EXPECT_EQ (item.itemID, entry.id);
            EXPECT_EQ (item.text, entry.text);
            EXPECT_TRUE (item.isEnabled);
        }
    }

    // After the wrapper's items and a separator, the factory sounds in their order.
    ASSERT_TRUE (items.next());
    EXPECT_TRUE (items.getItem().isSeparator);
    ASSERT_TRUE (items.next());
    const auto& submenuItem = items.getItem();
    EXPECT_EQ (submenuItem.text, juce::String::fromUTF8 ("Werkskl\xc3\xa4nge"));
    EXPECT_TRUE (submenuItem.isEnabled);
    ASSERT_NE (submenuItem.subMenu, nullptr);

    juce::PopupMenu::MenuItemIterator sounds (*submenuItem.subMenu);
    // Starts with the IDs of the four items above, so insert() fails for a sound that reuses one
    // of them as well as for two sounds sharing an ID.
    std::set<int> ids { 1, 2, 3, 4 };
    for (const auto& sound : factorySounds::all())
    {
        ASSERT_TRUE (sounds.next());
        EXPECT_EQ (sounds.getItem().text, sound.name);
        EXPECT_TRUE (sounds.getItem().isEnabled);
        EXPECT_TRUE (ids.insert (sounds.getItem().itemID).second) << "item ID used twice: " << sounds.getItem().itemID;
    }
    EXPECT_FALSE (sounds.next());
    EXPECT_FALSE (items.next());
}

// Choosing a sound loads its blob as a state file is loaded, and the editor's controls follow.
TEST (StandaloneShell, ChoosingAFactorySoundLoadsItAndTheControlsFollow)
{
    BorstenharfeProcessor processor;
    // Declared after the processor so that it is destroyed first: a JUCE editor must be gone
    // before its processor.
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<BorstenharfeEditor*> (created.get());
    ASSERT_NE (editor, nullptr);

    const auto menu = optionsMenu::create();
    // Passing true makes the iterator enter submenus, where the sounds are.
    juce::PopupMenu::MenuItemIterator items (menu, true);
    int chosen = 0;
    while (items.next())
        if (items.getItem().text == "Alter Eber")
            chosen = items.getItem().itemID;
    ASSERT_NE (chosen, 0);

    EXPECT_TRUE (optionsMenu::loadFactorySound (chosen, processor));
    // Updates posted to the editor are delivered by hand here, before its controls are read.
    editor_testing::dispatchPendingMessages();

    EXPECT_EQ (testing_support::saveState (processor), factorySounds::named ("Alter Eber")->state);
    EXPECT_FLOAT_EQ (testing_support::rawValue (processor, "age"), 1.0f);
    auto& age = editor_testing::knob (*editor, "age").slider;
    EXPECT_EQ (age.getTextFromValue (age.getValue()), "Eber");
    // Checks all four buttons, so a second one left on fails too.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (editor->getCallButton (k).getToggleState(), k == 1) << "call button " << k;

    // The wrapper's own items, and nothing chosen, are not factory sounds.
    const auto before = testing_support::saveState (processor);
    // The last two IDs sit just outside the valid range: with 10 sounds it runs from
    // firstFactorySound to firstFactorySound + 9, and + 10 must be refused.
    for (int other : { 0, 1, 2, 3, 4, optionsMenu::firstFactorySound - 1,
                       optionsMenu::firstFactorySound + (int) factorySounds::all().size() })
        EXPECT_FALSE (optionsMenu::loadFactorySound (other, processor)) << other;
    EXPECT_EQ (testing_support::saveState (processor), before);
}
