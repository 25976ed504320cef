/*
 * Checks how settingsFile::open() treats a settings file that is damaged, missing or in order. A
 * damaged file is moved to a new name beside the old one, the program goes on with empty settings,
 * and the returned value names both paths; otherwise open() returns nothing and leaves the folder
 * alone. The fixture gives each test a temporary folder and one ApplicationProperties, which has
 * to be closed before the next file is opened, as it holds on to the settings it has loaded.
 */
#include "app/SettingsFile.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The settings folder of the program, in a folder of the test's own.
class UnreadableSettings : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early, so the settings are closed before the
    // temporary folder goes.
    void TearDown() override { properties.closeFiles(); }

    juce::PropertiesFile::Options options() const
    {
        auto options = settingsFile::options();
        // An absolute path here replaces the platform's usual settings folder in getDefaultFile(),
        // which keeps the user's real settings out of the test.
        options.folderName = folder.getFullPathName();
        return options;
    }

    juce::File file() const { return options().getDefaultFile(); }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // A settings file as the program writes it.
    juce::MemoryBlock readableBytes()
    {
        {
            // The inner scope ends the PropertiesFile before its file is read and deleted below.
            juce::PropertiesFile written (file(), options());
            written.setValue ("filterState", "12.ABCDEFGHIJKLMNOP");
            written.setValue ("windowX", 100);
            EXPECT_TRUE (written.save());
        }
        auto bytes = bytesOf (file());
        // Leaves the place empty, so that each test decides what lies there when open() is called.
        file().deleteFile();
        return bytes;
    }

    testing_support::TemporaryFolder temporary { "borstenharfe-settings" };
    // Refers into temporary, which therefore has to be declared first.
    const juce::File& folder = temporary.folder;
    juce::ApplicationProperties properties;
};

struct Damage
{
    const char* what;
    // Gets the bytes of a good file, though only the cut-short case uses them.
    std::function<juce::MemoryBlock (const juce::MemoryBlock& readable)> make;
};

// The first case keeps two thirds, for instance 200 of 300 bytes, so the XML loses its closing
// tag. The last is valid XML, which only its root element shows to be foreign.
const Damage damages[] = {
    { "cut short by a full disk", [] (const auto& readable) { return juce::MemoryBlock (readable.getData(), readable.getSize() * 2 / 3); } },
    { "empty", [] (const auto&) { return juce::MemoryBlock(); } },
    { "garbage", [] (const auto&)
      {
          juce::MemoryBlock garbage (4096);
          // A fixed seed repeats the same garbage on every run.
          juce::Random random (29);
          random.fillBitsRandomly (garbage.getData(), garbage.getSize());
          return garbage;
      } },
    { "another program's XML", [] (const auto&) { return juce::MemoryBlock ("<?xml version=\"1.0\"?><SOMETHING/>", 33); } },
};
} // namespace

TEST_F (UnreadableSettings, AreMovedAsideByteForByteAndTheProgramStartsEmpty)
{
    const auto readable = readableBytes();
    for (const auto& damage : damages)
    {
        const auto bytes = damage.make (readable);
        // replaceWithData() deletes a file instead of leaving it empty.
        ASSERT_TRUE (bytes.isEmpty() ? file().create().wasOk() : file().replaceWithData (bytes.getData(), bytes.getSize()));
        // Makes sure that the damaged file is really there: open() reports nothing for a missing
        // one.
        ASSERT_TRUE (file().existsAsFile());

        const auto unreadable = settingsFile::open (properties, options());

        ASSERT_TRUE (unreadable.has_value()) << damage.what;
        EXPECT_EQ (unreadable->file, file());
        EXPECT_EQ (unreadable->keptAs, folder.getChildFile ("Borstenharfe.settings.unreadable")) << damage.what;
        EXPECT_EQ (bytesOf (unreadable->keptAs), bytes) << damage.what;
        EXPECT_FALSE (file().exists()) << damage.what;
        EXPECT_EQ (properties.getUserSettings()->getAllProperties().size(), 0) << damage.what;
        // With nothing to save, closing does not write a new file to the old place.
        EXPECT_FALSE (properties.getUserSettings()->needsToBeSaved()) << damage.what;

        const auto message = settingsFile::unreadableMessage (*unreadable);
        EXPECT_TRUE (message.contains (file().getFullPathName())) << message;
        EXPECT_TRUE (message.contains (unreadable->keptAs.getFullPathName())) << message;

        properties.closeFiles();
        // Frees the name for the next round, which would otherwise get "-2" at its end.
        unreadable->keptAs.deleteFile();
    }
}

TEST_F (UnreadableSettings, ANewUnreadableFileNeverReplacesOneKeptBefore)
{
    const juce::File kept[] = { folder.getChildFile ("Borstenharfe.settings.unreadable"),
                                folder.getChildFile ("Borstenharfe.settings.unreadable-2"),
                                folder.getChildFile ("Borstenharfe.settings.unreadable-3") };
    // The kept files stay this time, so rounds 0, 1 and 2 must end in ".unreadable",
    // ".unreadable-2" and ".unreadable-3".
    for (int start = 0; start < 3; ++start)
    {
        ASSERT_TRUE (file().replaceWithText ("garbage number " + juce::String (start)));
        const auto unreadable = settingsFile::open (properties, options());
        ASSERT_TRUE (unreadable.has_value());
        EXPECT_EQ (unreadable->keptAs, kept[start]);
        properties.closeFiles();
    }

    // Read only after all rounds, so a later move that overwrote an earlier file would show by its
    // number.
    for (int start = 0; start < 3; ++start)
        EXPECT_EQ (kept[start].loadFileAsString(), "garbage number " + juce::String (start));
}

TEST_F (UnreadableSettings, AReadableOrMissingFileIsLeftAsItIs)
{
    EXPECT_FALSE (settingsFile::open (properties, options()).has_value()) << "no file yet";
    EXPECT_FALSE (file().exists());
    properties.closeFiles();

    const auto readable = readableBytes();
    ASSERT_TRUE (file().replaceWithData (readable.getData(), readable.getSize()));
    EXPECT_FALSE (settingsFile::open (properties, options()).has_value());
    EXPECT_EQ (properties.getUserSettings()->getIntValue ("windowX"), 100);
    properties.closeFiles();
    // Compared after closing, so a rewrite on closing would be noticed as well.
    EXPECT_EQ (bytesOf (file()), readable);
    // A single file means that no copy was set aside.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}
