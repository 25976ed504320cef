#include "SampleVoiceTestSupport.h"

#include <gtest/gtest.h>

using namespace pigtest;

namespace
{
// A 300 Hz tone recorded at its own pitch; on note 57 (220 Hz) it plays at 220 Hz.
constexpr float recordedFrequency = 300.0f;
constexpr int32_t toneNote = 57;
const std::vector<float> tone = sine (recordedFrequency, outputRate, 48000);
const pig::SampleRegion toneRegion = regionOf (tone, outputRate, recordedFrequency, 0.1f, 0.9f);
} // namespace

TEST (SampleVoice, PlainRecordingIsUntouchedByTheTunedPathAtTuneZero)
{
    // Bend and vibrato retune comb and sawtooth but not the playback speed; the nasal resonance stays at
    // 1250 Hz times the throat scale for this key, so at tune 0 nothing else may change the sound.
    for (const float tune : { 0.0f, 0.5f })
    {
        auto straight = startedVoice (heldControls (tune), toneRegion, toneNote, 0.0f, 0.0f);
        auto bent = startedVoice (heldControls (tune), toneRegion, toneNote, 2.0f, 1.0f);
        const auto a = render (*straight, 24000);
        const auto b = render (*bent, 24000);

        size_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
            differing += a[i] != b[i] ? 1u : 0u;

        if (tune == 0.0f)
        {
            EXPECT_EQ (differing, 0u) << "comb or sawtooth leaked into the plain recording";
        }
        else
        {
            EXPECT_GT (differing, a.size() / 2) << "bend does not reach the tuned path";
        }
    }
}

TEST (SampleVoice, TuneMovesTheSoundFromTheRecordingToTheKeysPitch)
{
    struct Case
    {
        float tune;
        float pitchBend;
        double expectedPeak; // Hz
    };
    const double played = noteFrequency (toneNote); // the recording, resampled to the unbent key
    const Case cases[] = {
        { 0.0f, 2.0f, played },
        { 1.0f, 2.0f, noteFrequency (toneNote + 2.0) },
        { 1.0f, -1.5f, noteFrequency (toneNote - 1.5) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "tune " << c.tune << ", bend " << c.pitchBend);
        auto voice = startedVoice (heldControls (c.tune), toneRegion, toneNote, c.pitchBend);
        const auto out = windowed (render (*voice, 72000), 24000, 48000); // past the attack and the comb's build-up

        EXPECT_NEAR (strongestFrequency (out, 150.0, 300.0, outputRate), c.expectedPeak, 1.0);

        // The other source must be well below: at tune 1 the recording itself is gone from the mix.
        const double other = c.tune == 0.0f ? noteFrequency (toneNote + c.pitchBend) : played;
        EXPECT_GT (powerAt (out, c.expectedPeak, outputRate), 100.0 * powerAt (out, other, outputRate));
    }
}

TEST (SampleVoice, PlaybackSpeedFollowsTheKeyWithinLimitsAndShiftsWithAge)
{
    // A grunt-like region: 277.5 Hz recorded at 44.1 kHz, played at 48 kHz.
    const std::vector<float> samples (28889, 0.1f);
    const auto region = regionOf (samples, 44100.0f, 277.5f, 0.12f, 0.6f);
    const double rateRatio = 44100.0 / 48000.0;

    struct Case
    {
        int32_t note;
        float age;
        double speed; // times the recorded speed
    };
    const Case cases[] = {
        { 20, 0.0f, 0.25 },
        { 37, 0.0f, 0.25 }, // 69.3 Hz, just under a quarter of 277.5 Hz
        { 38, 0.0f, noteFrequency (38) / 277.5 },
        { 60, 0.0f, noteFrequency (60) / 277.5 },
        { 71, 0.0f, noteFrequency (71) / 277.5 },
        { 72, 0.0f, 1.8 },
        { 110, 0.0f, 1.8 },
        { 60, 1.0f, noteFrequency (60) / 277.5 * std::sqrt (0.5) },
        { 60, -1.0f, noteFrequency (60) / 277.5 * std::sqrt (2.0) },
        { 20, 1.0f, 0.25 * std::sqrt (0.5) },
        { 110, -1.0f, 1.8 * std::sqrt (2.0) },
    };

    for (const auto& c : cases)
    {
        auto controls = heldControls (0.7f);
        controls.age = c.age;
        auto voice = startedVoice (controls, region, c.note, 2.0f, 1.0f); // bend and vibrato leave the speed alone
        EXPECT_NEAR (voice->step / (rateRatio * c.speed), 1.0, 2e-6) << "note " << c.note << ", age " << c.age;
    }
}

TEST (SampleVoice, DeepKeysGetALouderSawtooth)
{
    struct Case
    {
        int32_t note;
        float subLevel;
    };
    const Case cases[] = { { 10, 4.0f }, { 24, 4.0f }, { 30, 3.25f }, { 36, 2.5f }, { 42, 1.75f },
                           { 48, 1.0f }, { 60, 1.0f }, { 100, 1.0f } };

    for (const auto& c : cases)
    {
        auto voice = startedVoice (heldControls (1.0f), toneRegion, c.note);
        EXPECT_FLOAT_EQ (voice->subLevel, c.subLevel) << "note " << c.note;
    }
}

TEST (SampleVoice, SameSeedRendersTheSameCallAndAnotherSeedBreathesDifferently)
{
    auto controls = heldControls (0.7f);
    controls.breath = 0.8f;

    auto first = startedVoice (controls, toneRegion, toneNote, 0.0f, 0.0f, 777u);
    auto again = startedVoice (controls, toneRegion, toneNote, 0.0f, 0.0f, 777u);
    auto other = startedVoice (controls, toneRegion, toneNote, 0.0f, 0.0f, 778u);
    const auto a = render (*first, 96000);
    const auto b = render (*again, 96000);
    const auto c = render (*other, 96000);

    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

TEST (SampleVoice, ReleasedNoteFadesAndEnds)
{
    auto controls = heldControls (0.7f);
    controls.release = 0.1f; // time constant 33 ms: -80 dB after about 0.31 s
    auto voice = startedVoice (controls, toneRegion, toneNote);
    render (*voice, 4800);
    voice->releasing = true;

    size_t samples = 0;
    while (voice->active && samples < 48000)
    {
        voice->nextSample();
        ++samples;
    }

    EXPECT_FALSE (voice->active);
    EXPECT_NEAR (static_cast<double> (samples) / outputRate, 0.1 / 3.0 * std::log (1e4), 0.01);
    EXPECT_EQ (voice->nextSample(), 0.0f);
}
