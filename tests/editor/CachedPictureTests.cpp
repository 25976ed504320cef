#include "EditorTestSupport.h"
#include "PictureDifference.h"
#include "tools/snapshot/EditorSnapshot.h"
#include "tools/snapshot/WindowFrames.h"

#include <ostream>

using editor_testing::EditorTest;

namespace
{
// An editor zoom (its width against 980) and the scale of the device it is painted on (a HiDPI
// desktop's, or a snapshot's).
struct Zoom
{
    int percent;
    float deviceScale;
};

std::ostream& operator<< (std::ostream& out, const Zoom& z)
{
    return out << z.percent << " % on a device scale of " << z.deviceScale;
}

class CachedPictureTest : public EditorTest,
                          public ::testing::WithParamInterface<Zoom>
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        editor->setSize (BorstenharfeEditor::designWidth * GetParam().percent / 100,
                         BorstenharfeEditor::designHeight * GetParam().percent / 100);
    }

    juce::Image picture()
    {
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, GetParam().deviceScale);
    }

    // The editor through its cached pictures against the editor painted shape by shape. JUCE
    // flattens curves in device coordinates in single precision, so a shape drawn into a picture of
    // its own lands a hair away on a few curved edges: JUCE's own painting moves as much when a
    // repaint starts a few hundred pixels further left. A picture out of place, stale, blurred or
    // missing a part would put many pixels off.
    void expectSamePicture (const char* scene)
    {
        const auto cached = picture();
        editor->setUsesCachedPictures (false);
        const auto direct = picture();
        editor->setUsesCachedPictures (true);

        const auto d = editor_testing::compare (cached, direct);
        EXPECT_LT (d.shareOfPixelsOff, 1.0e-4) << scene << ", largest difference " << d.largest;
        EXPECT_LT (d.meanPerChannel, 0.01) << scene;
    }
};

// A window paints on a device scale of 1 here; only the editor's zoom differs.
class WindowRepaintTest : public CachedPictureTest
{
};
} // namespace

TEST_P (CachedPictureTest, CachedPicturesShowWhatTheShapesShow)
{
    expectSamePicture ("pigs at rest");

    snapshot::holdKeysAcrossTheStall (*processor, *editor);
    expectSamePicture ("pigs awake");

    snapshot::releaseKeysAcrossTheStall (*processor, *editor);
    expectSamePicture ("bubbles fading");

    snapshot::releaseKeysAcrossTheStall (*processor, *editor, 20);
    expectSamePicture ("pigs at rest again");
}

// A window keeps every pixel nobody asked to repaint: painting only the asked-for areas tick after
// tick must end in the picture the shapes give, whatever wakes, moves, fades or changes words.
TEST_P (WindowRepaintTest, RepaintingWhatTheStallAsksForKeepsTheWindowRight)
{
    snapshot::WindowFrames window (*editor);
    window.paintAll();
    auto& stall = editor->getStall();
    auto& keys = processor->keyboardState;

    // The on-screen keyboard shows the held keys on its own timer, which does not run here.
    const auto stallArea = editor->getLocalArea (&stall, stall.getLocalBounds());
    const auto expectWindowRight = [&] (const juce::String& scene)
    {
        window.paintPending();
        editor->setUsesCachedPictures (false);
        const auto whole = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        editor->setUsesCachedPictures (true);
        const auto d = editor_testing::compare (window.getImage().getClippedImage (stallArea),
                                                whole.getClippedImage (stallArea));
        EXPECT_LT (d.shareOfPixelsOff, 1.0e-4) << scene << ", largest difference " << d.largest;
    };
    const auto ticks = [&] (int count, const juce::String& scene)
    {
        for (int i = 0; i < count; ++i)
        {
            stall.timerCallback();
            expectWindowRight (scene + ", tick " + juce::String (i + 1));
        }
    };

    keys.noteOn (1, 33, 1.0f);
    keys.noteOn (1, 62, 1.0f);
    ticks (6, "two pigs waking");

    keys.noteOn (1, 64, 1.0f);
    keys.noteOn (1, 100, 1.0f);
    ticks (3, "a higher note and another pig");

    testing_support::setValue (*processor, "call", 2.0f);
    ticks (1, "the call changed while the bubbles show");

    keys.noteOff (1, 64, 0.0f);
    keys.noteOff (1, 100, 0.0f);
    ticks (4, "back to the lower note, one pig calming");

    keys.allNotesOff (1);
    ticks (16, "all calming down");
}

INSTANTIATE_TEST_SUITE_P (Zooms, CachedPictureTest,
                          ::testing::Values (Zoom { 75, 1.0f }, Zoom { 100, 1.0f }, Zoom { 123, 1.0f },
                                             Zoom { 150, 1.0f }, Zoom { 200, 1.0f }, Zoom { 100, 1.5f },
                                             Zoom { 100, 2.0f }, Zoom { 150, 1.25f }));
INSTANTIATE_TEST_SUITE_P (Zooms, WindowRepaintTest,
                          ::testing::Values (Zoom { 75, 1.0f }, Zoom { 100, 1.0f }, Zoom { 123, 1.0f },
                                             Zoom { 150, 1.0f }, Zoom { 200, 1.0f }));
