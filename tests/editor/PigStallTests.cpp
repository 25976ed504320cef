/*
 * Drives a PigStall by calling its timer callback directly, so each tick is a deterministic step
 * with no running timer. Notes enter through a shared MidiKeyboardState, and the next tick turns
 * the held keys into one activity value and one last note per pig. The tests read those values
 * back, count repaint requests or measure the area that a simulated window has pending. The texts
 * in the bubbles come from static functions and are checked without a stall.
 */
#include "editor/PigStall.h"
#include "tools/snapshot/WindowFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace
{
// The keyboard and the call value are handed to the stall, so they are declared before it: members
// are built in this order and destroyed in reverse, which lets both outlive the stall.
class PigStallTest : public ::testing::Test
{
protected:
    // Runs whole animation steps synchronously. A key pressed on the keyboard state shows in the
    // stall only after the next tick.
    void tick (int times = 1)
    {
        for (int i = 0; i < times; ++i)
            stall.timerCallback();
    }

    juce::MidiKeyboardState keyboard;
    std::atomic<float> call { 0.0f };
    PigStall stall { keyboard, &call };
};
} // namespace

TEST_F (PigStallTest, IdleStallRepaintsOnlyOnItsFirstTick)
{
    // The first tick asks for a repaint although no key is held, so the resting picture gets drawn
    // once. The ten that follow must add nothing to the count.
    tick();
    EXPECT_EQ (stall.getRepaintRequestCount(), 1);

    tick (10);
    EXPECT_EQ (stall.getRepaintRequestCount(), 1);

    for (int pig = 0; pig < PigStall::numPigs; ++pig)
    {
        EXPECT_EQ (stall.getActivity (pig), 0.0f);
        EXPECT_EQ (stall.getLastNote (pig), -1);
    }
}

// Each tick closes 0.35 of the gap to 1: 0.35, then 0.35 + 0.65 * 0.35 = 0.5775, then 0.5775 +
// 0.4225 * 0.35 = 0.725375. Pigs own one octave each from note 24 up, so note 62 belongs to pig
// (62 - 24) / 12 = 3.
TEST_F (PigStallTest, HeldKeyWakesItsPigByAThirdOfTheDistancePerTick)
{
    keyboard.noteOn (1, 62, 1.0f);

    const std::array<float, 4> expected { 0.35f, 0.5775f, 0.725375f, 0.82149375f };
    for (auto value : expected)
    {
        tick();
        EXPECT_NEAR (stall.getActivity (3), value, 1.0e-6f);
    }

    EXPECT_EQ (stall.getLastNote (3), 62);
    // 0.35 is the activity after a single tick, so bubble and arcs must appear at once with the
    // key press.
    EXPECT_TRUE (PigStall::showsBubble (0.35f, 62));
    EXPECT_TRUE (PigStall::showsSoundArcs (0.35f));

    for (int pig = 0; pig < PigStall::numPigs; ++pig)
        if (pig != 3)
            EXPECT_EQ (stall.getActivity (pig), 0.0f) << "pig " << pig;

    tick (200);
    EXPECT_GT (stall.getActivity (3), 0.999f);
    EXPECT_LT (stall.getActivity (3), 1.0f) << "in single precision the pig settles one step short of 1";
}

TEST (PigStall, AKeyTheTuningLeavesSilentWakesNoPig)
{
    juce::MidiKeyboardState keyboard;
    std::atomic<float> call { 0.0f };
    // The third argument decides which keys sound. This one silences every C sharp: 61 % 12 is 1,
    // while 62 % 12 is 2. Both keys lie in pig 3's octave, so only the predicate can make the
    // difference.
    PigStall stall { keyboard, &call, [] (int key) { return key % 12 != 1; } };

    keyboard.noteOn (1, 61, 1.0f);
    for (int i = 0; i < 10; ++i)
        stall.timerCallback();
    EXPECT_EQ (stall.getActivity (3), 0.0f);
    EXPECT_EQ (stall.getLastNote (3), -1);

    keyboard.noteOn (1, 62, 1.0f);
    stall.timerCallback();
    EXPECT_GT (stall.getActivity (3), 0.0f);
    EXPECT_EQ (stall.getLastNote (3), 62) << "the bubble shows the key that sounds";
}

TEST_F (PigStallTest, ReleasedPigKeepsItsBubbleForEightTicksAndStopsRepaintingOnTheSixteenth)
{
    keyboard.noteOn (1, 40, 1.0f);
    // Long enough to bring the pig practically to 1, so the tick counts below start from a fixed
    // height.
    tick (200);
    keyboard.noteOff (1, 40, 0.0f);

    for (int ticksAfterRelease = 1; ticksAfterRelease <= 16; ++ticksAfterRelease)
    {
        const auto repaintsBefore = stall.getRepaintRequestCount();
        tick();
        const auto repainted = stall.getRepaintRequestCount() > repaintsBefore;
        const auto a = stall.getActivity (1);

        SCOPED_TRACE (ticksAfterRelease);
        // Comparing two booleans checks both sides of each limit: the bubble is there on tick 8
        // and gone on tick 9. Activity is exactly 0 from tick 15, and that tick still repaints to
        // show the pig at rest; tick 16 does not.
        EXPECT_EQ (PigStall::showsBubble (a, stall.getLastNote (1)), ticksAfterRelease <= 8);
        EXPECT_EQ (a == 0.0f, ticksAfterRelease >= 15);
        EXPECT_EQ (repainted, ticksAfterRelease <= 15);
    }

    EXPECT_EQ (stall.getLastNote (1), 40) << "the released note stays stored";
}

namespace
{
// Adds up the areas of the rectangles, which equals the covered area as long as they do not
// overlap.
juce::int64 pixelsIn (const juce::RectangleList<int>& area)
{
    juce::int64 pixels = 0;
    for (const auto& r : area)
        pixels += (juce::int64) r.getWidth() * r.getHeight();
    return pixels;
}
} // namespace

// The stall at its size in the editor, painted as a window paints it.
TEST_F (PigStallTest, TicksRepaintTheWholeStallFirstThenOnlyAroundAMovingPig)
{
    stall.setBounds (0, 0, 948, 226);
    snapshot::WindowFrames window (stall);
    // Clears what is pending from the set-up, so the next paintPending reports only what the ticks
    // asked for.
    window.paintAll();

    tick();
    EXPECT_EQ (window.paintPending().getBounds(), stall.getLocalBounds()) << "the first tick paints the resting stall";
    tick (5);
    EXPECT_TRUE (window.paintPending().isEmpty()) << "an idle stall repaints nothing";

    // The fourth pig's slot, all it can touch: figure, sound arcs, shadow and bubble.
    const auto slot = juce::Rectangle<float> (3.0f * 948.0f / 7.0f, 0.0f, 948.0f / 7.0f, 226.0f);
    const auto stallPixels = pixelsIn (juce::RectangleList<int> (stall.getLocalBounds()));
    keyboard.noteOn (1, 62, 1.0f);

    for (int i = 1; i <= 40; ++i)
    {
        SCOPED_TRACE (i);
        tick();
        const auto area = window.paintPending();
        EXPECT_FALSE (area.isEmpty()) << "an awake pig moves on every tick";
        EXPECT_TRUE (slot.toNearestIntEdges().contains (area.getBounds()));
        // An eighth of the stall is 948 * 226 / 8 = 26781 pixels, less than one pig's slot (a
        // seventh), so repainting the full slot would fail too.
        EXPECT_LT (pixelsIn (area), stallPixels / 8);
    }

    keyboard.noteOff (1, 62, 0.0f);
    // Fourteen ticks of falling activity are painted away here, which leaves the 15th tick alone
    // in the next pending area.
    tick (14);
    window.paintPending();
    tick();
    EXPECT_FALSE (window.paintPending().isEmpty()) << "the 15th tick after the release shows the pig at rest";
    tick();
    EXPECT_TRUE (window.paintPending().isEmpty());
}

TEST_F (PigStallTest, PigShowsTheHighestHeldNoteOfItsOctave)
{
    // Both keys are in pig 3's octave. Releasing the higher one must bring back the lower one,
    // which is still held.
    keyboard.noteOn (1, 60, 1.0f);
    keyboard.noteOn (1, 64, 1.0f);
    tick();
    EXPECT_EQ (stall.getLastNote (3), 64);
    EXPECT_EQ (PigStall::frequencyText (64), "330");

    keyboard.noteOff (1, 64, 0.0f);
    tick();
    EXPECT_EQ (stall.getLastNote (3), 60);
}

TEST_F (PigStallTest, NotesOutsideC1ToB7WakeNobodyAndAnyChannelCounts)
{
    // 23 and 108 are the direct neighbours of the playable range 24 to 107, whose two ends are
    // pressed below on other channels.
    for (int note : { 0, 12, 23, 108, 120, 127 })
        keyboard.noteOn (1, note, 1.0f);

    tick (5);
    for (int pig = 0; pig < PigStall::numPigs; ++pig)
        EXPECT_EQ (stall.getActivity (pig), 0.0f) << "pig " << pig;

    keyboard.noteOn (16, 24, 1.0f);
    keyboard.noteOn (9, 107, 1.0f);
    tick();
    EXPECT_EQ (stall.getLastNote (0), 24);
    EXPECT_EQ (stall.getLastNote (6), 107);
}

TEST_F (PigStallTest, StallNeverTakesMouseClicks)
{
    // Both start as true, so a false can only come from the stall.
    bool clicks = true, childClicks = true;
    stall.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST (PigStallText, FrequencyHasOneDecimalBelow100HzAndNoneAbove)
{
    struct Case
    {
        int note;
        const char* text;
    };

    // Notes 43 and 44 straddle the switch of format: 98.0 Hz keeps its decimal, 103.8 Hz is
    // rounded to 104.
    for (const auto& c : { Case { 33, "55.0" }, Case { 43, "98.0" }, Case { 44, "104" }, Case { 69, "440" },
                           Case { 24, "32.7" }, Case { 107, "3951" } })
        EXPECT_EQ (PigStall::frequencyText (c.note), juce::String (c.text)) << "note " << c.note;
}

TEST (PigStallText, CallWordFollowsTheChoiceOrTheRegister)
{
    struct Case
    {
        int choice;
        int note;
        const char* word;
    };

    // Choice 0 goes by the note, with changes between 47 and 48 and between 71 and 72. Choices 1
    // to 3 fix the word, shown here with notes that would get a different one under choice 0.
    for (const auto& c : { Case { 0, 47, "Grunz!" }, Case { 0, 48, "Oink!" }, Case { 0, 71, "Oink!" },
                           Case { 0, 72, "Quiiiek!" }, Case { 1, 100, "Grunz!" }, Case { 2, 24, "Oink!" },
                           Case { 3, 24, "Quiiiek!" } })
        EXPECT_EQ (PigStall::callWord (c.choice, c.note), juce::String (c.word))
            << "choice " << c.choice << ", note " << c.note;
}
