#include "EditorTestSupport.h"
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

struct Difference
{
    double meanPerChannel = 0.0;    // 0..255
    double shareOfStrayPixels = 0.0; // pixels off by more than a hinting wobble
};

Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference d;
    double total = 0.0;
    int stray = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const auto dr = std::abs ((int) p.getRed() - (int) q.getRed());
            const auto dg = std::abs ((int) p.getGreen() - (int) q.getGreen());
            const auto db = std::abs ((int) p.getBlue() - (int) q.getBlue());
            total += dr + dg + db;
            if (juce::jmax (dr, dg, db) > 64)
                ++stray;
        }

    const auto pixels = (double) a.getWidth() * a.getHeight();
    d.meanPerChannel = total / (3.0 * pixels);
    d.shareOfStrayPixels = stray / pixels;
    return d;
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

    const auto difference = compare (actual, reference);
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
