/*
 * Pins the starting values of the voices' plain data and the arithmetic of their random numbers.
 * The draws change the state they are given, so a seed fixes the whole sequence that follows.
 */
#include "voices/exact/Random.h"
#include "voices/exact/VoiceData.h"

#include <gtest/gtest.h>

// A region is unusable until it has data and a length, although its rate and base frequency
// already hold workable values.
TEST (VoiceData, DefaultRegionIsNotUsable)
{
    const pig::SampleRegion region;
    EXPECT_FALSE (region.isUsable());
    EXPECT_EQ (region.data, nullptr);
    EXPECT_EQ (region.length, 0);
    EXPECT_EQ (region.sampleRate, 48000.0f);
    EXPECT_EQ (region.baseFrequency, 261.63f);
}

TEST (VoiceData, FreshSharedControlsHoldTheParameterDefaults)
{
    const pig::SharedControls shared;
    EXPECT_EQ (shared.controls.call, 0);
    EXPECT_EQ (shared.controls.spike, 0.6f);
    EXPECT_EQ (shared.controls.age, 0.0f);
    EXPECT_EQ (shared.controls.rough, 0.35f);
    EXPECT_EQ (shared.controls.snout, 0.5f);
    EXPECT_EQ (shared.controls.breath, 0.0f);
    EXPECT_EQ (shared.controls.release, 0.18f);
    EXPECT_EQ (shared.controls.tune, 0.7f);
    EXPECT_EQ (shared.modWheel, 0.0f);
    EXPECT_FALSE (shared.useRecordings);
    EXPECT_FALSE (shared.grunt.isUsable());
    EXPECT_FALSE (shared.oink.isUsable());
    EXPECT_FALSE (shared.squeal.isUsable());
}

TEST (Random, XorshiftDrawFollowsTheShiftsAndScale)
{
    uint32_t state = 1;
    const float u = pig::draw (state);
    // 1 -> 1 ^ (1 << 13) = 0x2001; ^= >> 17 (0); ^= << 5 -> 0x2001 ^ 0x40020 = 0x42021
    EXPECT_EQ (state, 0x42021u);
    // The factor is 2^-31, which maps the 32-bit state onto -1 to 1: 0x42021 is 270369 and gives
    // about -0.99987.
    EXPECT_EQ (u, static_cast<float> (0x42021u) * 4.656612873077392578125e-10f - 1.0f);

    for (int i = 0; i < 10000; ++i)
    {
        const float v = pig::draw (state);
        ASSERT_GE (v, -1.0f);
        ASSERT_LE (v, 1.0f);
    }
}

TEST (Random, BreathIntervalSpansThreeSecondsToAThird)
{
    // Seeds begin at 1 because shifts and exclusive ors turn a state of 0 into 0 again.
    for (uint32_t seed = 1; seed < 200; ++seed)
    {
        // Two copies, so that both intervals draw from the same state.
        uint32_t a = seed, b = seed;
        const float slow = pig::breathInterval (0.0f, a);
        const float fast = pig::breathInterval (1.0f, b);
        EXPECT_NEAR (slow, 3.0f, 3.0f * 0.12f + 1e-5f);
        EXPECT_NEAR (fast, 0.3f, 0.3f * 0.12f + 1e-6f);
    }
}
