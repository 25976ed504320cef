// Scala files dropped onto the editor, in any host: scales before mappings, and a refused file named
// with its line in German.

#include "EditorTestSupport.h"
#include "editor/TuningFiles.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

using editor_testing::EditorTest;

namespace
{
// Files of the test's own, in a folder that goes with it.
struct Folder
{
    // Supplies only a unique path; the constructor below makes a folder of it.
    juce::TemporaryFile folder;

    Folder() { folder.getFile().createDirectory(); }
    // The contents have to go first: TemporaryFile's own destructor runs after this body and
    // cannot delete a folder that still holds files.
    ~Folder() { folder.getFile().deleteRecursively(); }

    // Writes the bytes as given, with no line-end conversion, and returns the full path, the form
    // in which drops and loadAll take their files.
    juce::String write (const juce::String& name, const std::string& text)
    {
        const auto file = folder.getFile().getChildFile (name);
        file.replaceWithData (text.data(), text.size());
        return file.getFullPathName();
    }
};
} // namespace

TEST_F (EditorTest, TakesDroppedScalaFilesAndNothingElse)
{
    // The upper-case extension checks that case does not matter. One tuning file in a mixed list
    // is enough to accept the drag.
    Folder folder;
    const auto scale = folder.write ("19edo.SCL", testing_support::equalDivisionsText (19));
    const auto mapping = folder.write ("white.kbm", testing_support::whiteKeysText);
    const auto other = folder.write ("notes.txt", "nothing to tune");

    EXPECT_TRUE (editor->isInterestedInFileDrag ({ scale }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ other, mapping }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ other }));

    // The mapping first in the list: the scale is still loaded first, so the pair is one tuning.
    editor->filesDropped ({ mapping, other, scale }, 10, 10);
    const auto& tuning = processor->getTuning();
    EXPECT_EQ (tuning.scaleDescription(), "19 equal divisions of the octave");
    EXPECT_EQ (tuning.mappingFileName(), "white.kbm");
    // Key 61 is a black key, which the white-key mapping leaves silent; the mapping is therefore
    // in force together with the scale.
    EXPECT_FALSE (tuning.keySounds (61));
}

TEST_F (EditorTest, ARefusedTuningFileIsNamedWithItsLineAndChangesNothing)
{
    Folder folder;
    const auto good = folder.write ("gut.scl", testing_support::justMajorText);
    const auto bad = folder.write ("kaputt.scl", "! kaputt\nkaputt\n 3\n 9/8\n 0/4\n 2/1\n");
    const auto empty = folder.write ("leer.kbm", "");
    // A load that succeeds returns nothing; this scale is the state that the failures below must
    // leave untouched.
    ASSERT_FALSE (tuningFiles::load (*processor, juce::File (good)));

    // One failure comes back for the whole list, and it names the scale.
    const auto failure = tuningFiles::loadAll (*processor, { bad, empty });
    ASSERT_TRUE (failure);
    EXPECT_EQ (failure->title, "Stimmung nicht geladen");
    EXPECT_EQ (failure->message, juce::String::fromUTF8 (u8"»kaputt.scl«, Zeile 5: Ein Verhältnis muss größer als null sein."));
    EXPECT_EQ (processor->getTuning().scaleDescription(), "Ptolemy's Intense Diatonic, just C major");
    EXPECT_FALSE (processor->getTuning().hasMapping());

    const auto missing = tuningFiles::load (*processor, folder.folder.getFile().getChildFile ("fehlt.kbm"));
    ASSERT_TRUE (missing);
    EXPECT_EQ (missing->message, juce::String::fromUTF8 (u8"»fehlt.kbm«: Die Datei lässt sich nicht lesen."));

    // A valid one-note scale followed by 2 MiB of exclamation marks, which Scala reads as a
    // comment, so size is the only ground for refusal.
    const auto large = folder.write ("riesig.scl", "riesig\n1\n2/1\n" + std::string (2 << 20, '!'));
    const auto tooLarge = tuningFiles::load (*processor, juce::File (large));
    ASSERT_TRUE (tooLarge);
    EXPECT_EQ (tooLarge->message, juce::String::fromUTF8 (u8"»riesig.scl«: Die Datei ist größer als 1 MB."));
}
