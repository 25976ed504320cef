/*
 * Follows the read position of a recorded voice through its recording: loop bounds, wraps,
 * restarts at a breath, reads past the edges and starts that cannot sound. Each test puts samples
 * in a vector, describes them with a region and starts a voice on it, then looks at the voice's
 * fields or steps it sample by sample. The region only points into the vector, so the vector has
 * to outlive the playing.
 */
#include "SampleVoiceTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pigtest;

TEST (SampleVoice, LoopBoundsAreKeptInsideTheRecording)
{
    // 1024 samples at 1024 Hz: seconds times 1024 are whole samples.
    const std::vector<float> samples (1024, 0.5f);
    // The fade lasts 30 ms, here 30.72 samples, unless 40 % of the loop is less: a 512-sample loop
    // gets 30.72 rather than 204.8, a 50-sample loop gets 20.
    const double fullFade = 1024.0 * 0.03;

    struct Case
    {
        const char* name;
        float loopStart, loopEnd; // seconds
        double start, end, crossfade; // samples
    };
    // The last index is 1023, so an end stops there and a start stops at 1022, which still leaves
    // one sample to loop. An end less than one sample after the start, or before it, becomes start
    // + 1.
    const Case cases[] = {
        { "inside", 0.25f, 0.75f, 256.0, 768.0, fullFade },
        { "end beyond the recording", 0.25f, 3.0f, 256.0, 1023.0, fullFade },
        { "start beyond the recording", 2.0f, 3.0f, 1022.0, 1023.0, 0.4 },
        { "start before the recording", -0.5f, 0.5f, 0.0, 512.0, fullFade },
        { "end half a sample after start", 0.5f, 512.5f / 1024.0f, 512.0, 513.0, 0.4 },
        { "end before start", 0.5f, 0.25f, 512.0, 513.0, 0.4 },
        { "end one sample after start", 0.5f, 513.0f / 1024.0f, 512.0, 513.0, 0.4 },
        { "short loop fades over 40 %", 0.5f, 0.5f + 50.0f / 1024.0f, 512.0, 562.0, 20.0 },
    };

    for (const auto& c : cases)
    {
        const auto region = regionOf (samples, 1024.0f, 261.63f, c.loopStart, c.loopEnd);
        auto voice = startedVoice (heldControls (0.7f), region, 60);
        EXPECT_DOUBLE_EQ (voice->loopStart, c.start) << c.name;
        EXPECT_DOUBLE_EQ (voice->loopEnd, c.end) << c.name;
        EXPECT_NEAR (voice->crossfade, c.crossfade, 1e-12) << c.name;
    }
}

TEST (SampleVoice, HeldNoteWithoutBreathLoopsSeamlesslyForAsLongAsItIsHeld)
{
    const auto samples = sine (311.0f, 44100.0f, 22050);
    const auto region = regionOf (samples, 44100.0f, 277.5f, 0.2f, 0.45f);
    auto controls = heldControls (0.7f);
    controls.breath = 0.01f; // below the breathing threshold
    auto voice = startedVoice (controls, region, 62);

    // The loop spans samples 8820 to 19845 with a fade of 1323, so each later pass covers 9702.
    // Note 62 steps about 0.972 samples at a time, which makes a pass some 9980 output samples
    // long and gives about 94 wraps in 20 s.
    const size_t total = 20 * 48000;
    std::vector<float> out (total);
    size_t wraps = 0;
    // Up to the first wrap the position climbs from the beginning of the recording, below the
    // loop, so the lower bound applies only afterwards.
    bool inLoop = false;
    for (size_t i = 0; i < total; ++i)
    {
        const double before = voice->position;
        out[i] = voice->nextSample();
        const double after = voice->position;

        ASSERT_LT (after, voice->loopEnd) << "sample " << i;
        if (after < before)
        {
            // The pass continues exactly where the previous one ran past the loop end.
            ASSERT_DOUBLE_EQ (after, voice->loopStart + voice->crossfade + (before + voice->step - voice->loopEnd));
            ++wraps;
            inLoop = true;
        }
        if (inLoop)
        {
            ASSERT_GE (after, voice->loopStart + voice->crossfade) << "sample " << i;
        }
    }

    EXPECT_TRUE (voice->active);
    EXPECT_GT (wraps, 60u);
    EXPECT_GT (rms (out, total - 48000, total), 0.1);
}

TEST (SampleVoice, EveryBreathRestartsTheRecordingFromItsFirstSample)
{
    const auto samples = sine (311.0f, 44100.0f, 22050);
    const auto region = regionOf (samples, 44100.0f, 277.5f, 0.2f, 0.45f);

    // At breath 1 the interval lies between 0.264 and 0.336 s, so 3 s hold 8 to 11 restarts; the
    // limit of 12 leaves one to spare.
    struct Case
    {
        float breath;
        size_t fewest, most; // restarts in 3 s
    };
    // Breath 1 breathes every 0.3 s +-12 %; below 0.02 the tone is held.
    const Case cases[] = { { 1.0f, 8, 12 }, { 0.5f, 2, 4 }, { 0.019f, 0, 0 }, { 0.0f, 0, 0 } };

    for (const auto& c : cases)
    {
        auto controls = heldControls (0.7f);
        controls.breath = c.breath;
        auto voice = startedVoice (controls, region, 62);

        size_t restarts = 0;
        for (size_t i = 0; i < 3 * 48000; ++i)
        {
            const double before = voice->position;
            voice->nextSample();
            // The loop never reaches back before its start: only a breath brings the position to the first sample.
            if (voice->position < before && voice->position < voice->loopStart)
            {
                // The restarting sample is read at position 0 and the position then advances once,
                // so exactly one step is left. A remainder carried over from the loop would show
                // here.
                EXPECT_EQ (voice->position, voice->step) << "breath " << c.breath << ": restart did not read sample 0";
                EXPECT_LT (voice->phraseTime, 16.0f / outputRate) << "breath " << c.breath;
                ++restarts;
            }
        }
        EXPECT_GE (restarts, c.fewest) << "breath " << c.breath;
        EXPECT_LE (restarts, c.most) << "breath " << c.breath;
    }
}

TEST (SampleVoice, TinyLoopWithAFastStepKeepsSounding)
{
    // Steps longer than the loop's steady span: the position must land inside the loop every time.
    const auto samples = sine (4321.0f, outputRate, 2048);

    struct Case
    {
        const char* name;
        float loopStart, loopEnd; // seconds
    };
    const Case cases[] = {
        { "loop end moved to start + 1", 0.01f, 0.01f },
        { "loop cut at the recording's end", 1.0f, 2.0f },
        { "three-sample loop", 480.0f / outputRate, 483.0f / outputRate },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto region = regionOf (samples, outputRate, 100.0f, c.loopStart, c.loopEnd);
        // At tune 0 only the recording is heard, so comb and sawtooth cannot satisfy the level
        // check at the end.
        auto controls = heldControls (0.0f);
        controls.age = -1.0f;
        auto voice = startedVoice (controls, region, 100); // 1.8 x 1.414: over 2.5 samples per step
        // The steady span is 0.6 samples for a one-sample loop and 1.8 for the longest here,
        // against a step of about 2.55. From 480.4 a step reaches 482.95; taking off one span
        // leaves 482.35, still past the end at 481, so a single subtraction is not enough to wrap.
        ASSERT_GT (voice->step, voice->loopEnd - voice->loopStart - voice->crossfade);

        const size_t total = 5 * 48000;
        std::vector<float> out (total);
        bool inLoop = false;
        for (size_t i = 0; i < total; ++i)
        {
            const double before = voice->position;
            out[i] = voice->nextSample();
            inLoop = inLoop || voice->position < before;
            ASSERT_LT (voice->position, voice->loopEnd) << "sample " << i;
            if (inLoop)
            {
                ASSERT_GE (voice->position, voice->loopStart + voice->crossfade) << "sample " << i;
            }
        }
        EXPECT_TRUE (inLoop);
        EXPECT_TRUE (voice->active);
        EXPECT_GT (rms (out, total - 24000, total), 0.01); // a voice whose position escaped is below 1e-30
    }
}

TEST (SampleVoice, ReadsOutsideTheRecordingGiveZero)
{
    const std::vector<float> samples { 0.5f, -0.25f, 1.0f, 0.75f };
    const auto region = regionOf (samples, outputRate, 261.63f, 0.0f, 0.0f);
    auto voice = startedVoice (heldControls (0.7f), region, 60);

    struct Case
    {
        double position;
        float value;
    };
    // Position 1.5 gives (-0.25 + 1.0) / 2 = 0.375 and 2.25 gives 1.0 - 0.25 * 0.25 = 0.9375. 1e15
    // does not fit a 32-bit index and NaN fails every ordered comparison, so both must be turned
    // away before any conversion to an index.
    const Case cases[] = {
        { 0.0, 0.5f },  { 1.5, 0.375f }, { 2.25, 0.9375f }, // inside: linear interpolation
        { -1.0, 0.0f }, { -7.5, 0.0f },  { 3.0, 0.0f },     // no right neighbour at the last sample
        { 3.5, 0.0f },  { 1e15, 0.0f },  { std::numeric_limits<double>::quiet_NaN(), 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (voice->read (c.position), c.value) << "position " << c.position;
}

TEST (SampleVoice, RecordingTooShortToInterpolatePlaysSilence)
{
    const std::vector<float> samples { 0.9f };
    const auto region = regionOf (samples, outputRate, 261.63f, 0.0f, 1.0f);
    auto voice = startedVoice (heldControls (0.7f), region, 60);

    for (const float sample : render (*voice, 4800))
        ASSERT_EQ (sample, 0.0f);
    // A single sample still counts as a usable region: the note goes on silently, unlike the
    // refused starts in the next test, which leave the voice inactive.
    EXPECT_TRUE (voice->active);
}

TEST (SampleVoice, StartWithoutAUsableRegionOrRateLeavesTheVoiceSilent)
{
    const std::vector<float> samples = sine (300.0f, outputRate, 4800);
    const auto good = regionOf (samples, outputRate, 300.0f, 0.02f, 0.08f);
    auto noData = good;
    noData.data = nullptr;
    auto noSamples = good;
    noSamples.length = 0;
    auto noRate = good;
    noRate.sampleRate = 0.0f;
    auto noPitch = good;
    noPitch.baseFrequency = 0.0f;

    struct Case
    {
        const char* name;
        const pig::SampleRegion* region;
        float sampleRate;
    };
    // NaN is neither above nor below 0, so a test for rate <= 0 would let it through while one
    // that demands rate > 0 refuses it.
    const Case cases[] = {
        { "output rate 0", &good, 0.0f },
        { "negative output rate", &good, -44100.0f },
        { "output rate NaN", &good, std::numeric_limits<float>::quiet_NaN() },
        { "no region", nullptr, outputRate },
        { "region without data", &noData, outputRate },
        { "region without samples", &noSamples, outputRate },
        { "region rate 0", &noRate, outputRate },
        { "region base frequency 0", &noPitch, outputRate },
    };

    for (const auto& c : cases)
    {
        // A voice that was sounding must not go on with its old note either.
        auto voice = startedVoice (heldControls (0.7f), good, 60);
        render (*voice, 100);
        // Started directly, because startedVoice cannot pass a null region or another output rate.
        voice->start (heldControls (0.7f), 0.0f, c.region, 60, 0.8f, 0.0f, c.sampleRate, 1u);

        EXPECT_FALSE (voice->active) << c.name;
        for (const float sample : render (*voice, 100))
            ASSERT_EQ (sample, 0.0f) << c.name;
    }
}
