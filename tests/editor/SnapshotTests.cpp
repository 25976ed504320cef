#include "EditorTestSupport.h"
#include "PictureDifference.h"
#include "tools/snapshot/EditorSnapshot.h"

using editor_testing::EditorTest;

namespace
{
// Checked-in references are stored at half size: small files, and the downscale also evens out
// the one-pixel differences that font hinting makes between machines.
constexpr int referenceWidth = 490;
constexpr int referenceHeight = 340;

juce::File buildFolder()
{
    const auto output = juce::SystemStats::getEnvironmentVariable ("BORSTENHARFE_TEST_OUTPUT", {});
    return output.isNotEmpty() ? juce::File (output).getParentDirectory()
                               : juce::File::getCurrentWorkingDirectory();
}

juce::File outputFolder()
{
    auto folder = buildFolder().getChildFile ("test-output");
    folder.createDirectory();
    return folder;
}

// The compiler sees this file's path relative to the build folder when the compiler cache rewrites it.
juce::File referenceFolder()
{
    return juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("tests/editor/reference");
}

juce::Image halfSize (const juce::Image& image)
{
    return image.rescaled (referenceWidth, referenceHeight, juce::Graphics::highResamplingQuality);
}

// Renders the editor, saves it under the build folder and checks it against the reference.
// BORSTENHARFE_UPDATE_REFERENCES=1 rewrites the reference (only for an intended change of the picture).
void checkAgainstReference (BorstenharfeEditor& editor, const juce::String& name)
{
    const auto image = snapshot::takeSnapshot (editor);
    ASSERT_EQ (image.getWidth(), 980);
    ASSERT_EQ (image.getHeight(), 680);
    snapshot::writePng (image, outputFolder().getChildFile (name + ".png"));

    const auto actual = halfSize (image);
    const auto referenceFile = referenceFolder().getChildFile (name + ".png");

    if (juce::SystemStats::getEnvironmentVariable ("BORSTENHARFE_UPDATE_REFERENCES", {}) == "1")
    {
        referenceFolder().createDirectory();
        snapshot::writePng (actual, referenceFile);
    }

    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile);
    ASSERT_TRUE (reference.isValid()) << "no reference " << referenceFile.getFullPathName();
    ASSERT_EQ (reference.getBounds(), actual.getBounds());

    const auto difference = editor_testing::compare (actual, reference);
    EXPECT_LT (difference.meanPerChannel, 3.0) << name;
    EXPECT_LT (difference.shareOfStrayPixels, 0.01) << name;
}
} // namespace

TEST_F (EditorTest, SnapshotAtDesignSizeMatchesTheReference)
{
    checkAgainstReference (*editor, "editor-980x680");
}

TEST_F (EditorTest, SnapshotWithAwakePigsMatchesTheReference)
{
    snapshot::holdKeysAcrossTheStall (*processor, *editor);
    checkAgainstReference (*editor, "editor-pigs-awake");
}

TEST_F (EditorTest, SnapshotWithBubblesFadingOutMatchesTheReference)
{
    snapshot::holdKeysAcrossTheStall (*processor, *editor);
    snapshot::releaseKeysAcrossTheStall (*processor, *editor);
    checkAgainstReference (*editor, "editor-bubbles-fading");
}
