#include "app/OptionsMenu.h"
#include "app/SettingsFile.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
   #if JUCE_LINUX
    EXPECT_EQ (options.getDefaultFile(),
               juce::File ("~/.config").getChildFile ("Borstenharfe.settings"));
   #endif
}

TEST (StandaloneShell, OptionsMenuHasTheFourItemsInOrderWithTwoSeparators)
{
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
    EXPECT_FALSE (items.next());
}
