/*
 * Checks when the synthetic voice breathes and what its gate does meanwhile. A breath shows as a
 * phrase clock that jumps back, and the pause before it as a gate target of 0; the trace records
 * both for each sample, beside the sound. The tests then hold the breath control still, change it
 * in mid-note or release the note, and look for restarts and closed gates in the trace.
 */
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using pig::test::controlsFor;
using pig::test::render;
using pig::test::samplesIn;

namespace
{

constexpr float rate = 48000.0f;

// Per-sample trace of what the breathing does.
struct Trace
{
    std::vector<float> out;
    std::vector<int> phraseStarts; // samples at which a breath restarted the phrase
    std::vector<bool> gateClosed;  // gateTarget was 0 after the sample
};

Trace trace (pig::Voice& voice, int numSamples)
{
    Trace t;
    for (int i = 0; i < numSamples; ++i)
    {
        // The clock has to be read before the sample is made, since it otherwise only grows: a
        // smaller value afterwards means that this very sample began a new phrase.
        const float before = voice.phraseTime;
        t.out.push_back (voice.nextSample());
        if (voice.phraseTime < before)
            t.phraseStarts.push_back (i);
        t.gateClosed.push_back (voice.gateTarget == 0.0f);
    }
    return t;
}

} // namespace

TEST (SynthPigVoiceBreath, BelowTheMinimumTheToneIsHeldWithTheGateOpen)
{
    for (const float breath : { 0.0f, 0.01f, 0.019f })
        for (int32_t call = 1; call <= 3; ++call)
        {
            SCOPED_TRACE (::testing::Message() << "breath " << breath << ", call " << call);
            pig::Voice voice;
            voice.start (controlsFor (call, breath), 0.0f, 60, 0.8f, 0.0f, rate, 21u);
            // A nextBreath of 0 stands for no breath planned; the other tests rely on this too.
            EXPECT_EQ (voice.nextBreath, 0.0f);
            for (int i = 0; i < samplesIn (5.0, rate); ++i)
            {
                voice.nextSample();
                ASSERT_EQ (voice.gate, 1.0f);
                ASSERT_EQ (voice.gateTarget, 1.0f);
                ASSERT_EQ (voice.nextBreath, 0.0f);
            }
            // With no breath to reset it, the phrase clock counts the whole time the note is held.
            EXPECT_NEAR (voice.phraseTime, 5.0f, 0.01f);
        }
}

TEST (SynthPigVoiceBreath, FullBreathCutsCallsOfAThirdSecondWithASilentLastEighteenPercent)
{
    for (uint32_t seed = 1; seed <= 4; ++seed)
        for (int32_t call = 1; call <= 3; ++call)
        {
            SCOPED_TRACE (::testing::Message() << "seed " << seed << ", call " << call);
            pig::Voice voice;
            voice.start (controlsFor (call, 1.0f), 0.0f, 60, 0.8f, 0.0f, rate, seed);
            const auto t = trace (voice, samplesIn (5.0, rate));

            // 0.3 s +-12 %, each phrase ending at the first control tick past its length.
            ASSERT_GE (t.phraseStarts.size(), 13u);
            // The first phrase begins with sample 0, so its predecessor ends at -1 and a restart
            // at sample i gives it a length of i + 1.
            int previous = -1;
            for (const int start : t.phraseStarts)
            {
                const int length = start - previous;
                EXPECT_GE (length, samplesIn (0.3 * 0.88, rate));
                // 0.3 s * 1.12 is 16128 samples at 48 kHz. Phrases end only on control ticks, 16
                // samples apart, so one may overrun by up to 16.
                EXPECT_LE (length, samplesIn (0.3 * 1.12, rate) + 16);

                int closed = 0;
                for (int i = previous + 1; i <= start; ++i)
                    closed += t.gateClosed[static_cast<size_t> (i)] ? 1 : 0;
                EXPECT_NEAR (static_cast<double> (closed) / length, 0.18, 0.01);

                // Gate smoothing takes 12 ms: the phrase's last 6 % is nearly silent, its middle is not.
                if (previous >= 0)
                {
                    // Turns a share of the phrase into an index of the trace: in a phrase of 14400
                    // samples, 0.94 lies 13536 samples after its start and leaves 864 for the
                    // pause to be measured.
                    const auto at = [&] (double share) { return static_cast<size_t> (previous + share * length); };
                    const double middle = pig::test::rms (t.out, at (0.3), at (0.7));
                    const double pause = pig::test::rms (t.out, at (0.94), static_cast<size_t> (start));
                    EXPECT_GT (middle, 0.05);
                    EXPECT_LT (pause, 0.1 * middle);
                }
                previous = start;
            }
        }
}

TEST (SynthPigVoiceBreath, TurningBreathUpMidNoteWaitsAtLeastFiftyMilliseconds)
{
    // The phrase clock runs on while the tone is held. After 1 s it is already past the 0.3 s
    // interval of full breath, so without a minimum wait the breath would come at once.
    for (const double heldFor : { 0.02, 0.1, 0.27, 1.0, 2.5 })
        for (const float breath : { 0.02f, 0.5f, 1.0f })
        {
            SCOPED_TRACE (::testing::Message() << "breath " << breath << " after " << heldFor << " s");
            pig::Voice voice;
            voice.start (controlsFor (2, 0.0f), 0.0f, 60, 0.8f, 0.0f, rate, 17u);
            render (voice, samplesIn (heldFor, rate));
            ASSERT_EQ (voice.nextBreath, 0.0f);

            voice.controls.breath = breath;
            // 4 s are enough even for the slowest breathing, whose interval is at most 3 s * 1.12
            // = 3.36 s.
            const auto t = trace (voice, samplesIn (4.0, rate));
            ASSERT_FALSE (t.phraseStarts.empty());
            EXPECT_GE (t.phraseStarts.front(), samplesIn (0.05, rate));
        }
}

TEST (SynthPigVoiceBreath, TurningBreathOffStopsBreathingAtTheNextControlUpdate)
{
    // Switched off mid-phrase and during the pause at its end.
    for (const bool inPause : { false, true })
    {
        SCOPED_TRACE (inPause ? "in the pause" : "mid-phrase");
        pig::Voice voice;
        voice.start (controlsFor (1, 1.0f), 0.0f, 50, 0.8f, 0.0f, rate, 31u);
        render (voice, samplesIn (0.4, rate));
        // Steps on until the gate's state is the one wanted, which full breath brings about within
        // a phrase or so.
        while ((voice.gateTarget == 0.0f) != inPause)
            voice.nextSample();

        voice.controls.breath = 0.0f;
        // Controls take effect every 16 samples, so this stretch contains one update wherever the
        // note stands.
        render (voice, 16);
        EXPECT_EQ (voice.nextBreath, 0.0f);
        EXPECT_EQ (voice.gateTarget, 1.0f);

        const auto t = trace (voice, samplesIn (3.0, rate));
        EXPECT_TRUE (t.phraseStarts.empty());
        // The float one-pole stalls a few ulps short of 1 (-0.0002 dB).
        EXPECT_NEAR (voice.gate, 1.0f, 1.0e-4f);
    }
}

TEST (SynthPigVoiceBreath, ReleasedNoteNeverBreathesAgainAndItsGateOpens)
{
    for (const bool inPause : { false, true })
    {
        SCOPED_TRACE (inPause ? "released in the pause" : "released mid-phrase");
        auto controls = controlsFor (3, 1.0f);
        // The level falls with a time constant of a third of the release, here 2 s. After the 3 s
        // traced below it is still at about 0.22, so the voice has not ended.
        controls.release = 6.0f;
        pig::Voice voice;
        voice.start (controls, 0.0f, 80, 0.8f, 0.0f, rate, 47u);
        render (voice, samplesIn (0.4, rate));
        while ((voice.gateTarget == 0.0f) != inPause)
            voice.nextSample();
        // The shortest pause is 18 % of 0.264 s, about 47 ms, so 30 ms from its beginning do not
        // run into the next phrase.
        if (inPause)
            render (voice, samplesIn (0.03, rate)); // let the gate close well down
        // Kept for the last check, which proves that the gate really was low and had to open
        // again.
        const float gateAtRelease = voice.gate;

        voice.releasing = true;
        render (voice, 16);
        EXPECT_EQ (voice.gateTarget, 1.0f);

        const auto t = trace (voice, samplesIn (3.0, rate));
        ASSERT_TRUE (voice.active);
        EXPECT_TRUE (t.phraseStarts.empty());
        for (const bool closed : t.gateClosed)
            ASSERT_FALSE (closed);
        // The float one-pole stalls a few ulps short of 1 (-0.0002 dB).
        EXPECT_NEAR (voice.gate, 1.0f, 1.0e-4f);
        if (inPause)
            EXPECT_LT (gateAtRelease, 0.2f);
    }
}
