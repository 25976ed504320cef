/*
 * Drives a voice the way its owner does: start sets it up from controls, key, velocity, bend,
 * sample rate and seed, nextSample advances it, and setting releasing or clearing active ends it.
 * The tests read the voice's public fields between samples, turning the oscillator increments back
 * into semitones or the resonator coefficients back into a centre frequency. Several compare two
 * voices sample by sample, which works because equal arguments and an equal seed give equal
 * output. Fields such as releasing and controls may be changed only after start, since start sets
 * the voice up anew.
 */
#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using pig::test::controlsFor;
using pig::test::pitchOfTarget;
using pig::test::render;
using pig::test::samplesIn;

TEST (SynthPigVoice, CallTypeFollowsTheKeyOrTheChosenCall)
{
    struct Case
    {
        int32_t call, note, expected;
    };
    // Call 0 lets the key decide: up to 47 gives type 1, 48 to 71 type 2, and 72 upwards type 3.
    // Any other call here wins over the key, so call 1 on note 100 is still type 1.
    const Case cases[] = {
        { 0, 0, 1 },  { 0, 47, 1 },  { 0, 48, 2 },  { 0, 71, 2 },  { 0, 72, 3 },
        { 0, 127, 3 }, { 1, 100, 1 }, { 2, 20, 2 }, { 3, 40, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "call " << c.call << ", note " << c.note);
        pig::Voice voice;
        voice.start (controlsFor (c.call), 0.0f, c.note, 0.8f, 0.0f, 48000.0f, 99u);
        EXPECT_EQ (voice.callType, c.expected);
    }
}

TEST (SynthPigVoice, CallTypeStaysForTheNoteWhenTheCallControlChanges)
{
    struct Case
    {
        int32_t callAtStart, note, callLater;
    };
    const Case cases[] = { { 0, 60, 3 }, { 0, 47, 2 }, { 1, 100, 0 }, { 3, 30, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "call " << c.callAtStart << " -> " << c.callLater << ", note " << c.note);
        // Both voices get the same arguments and seed, so the later change of call is the only
        // thing that could make them differ.
        pig::Voice kept, changed;
        kept.start (controlsFor (c.callAtStart), 0.0f, c.note, 0.8f, 0.0f, 48000.0f, 7u);
        changed.start (controlsFor (c.callAtStart), 0.0f, c.note, 0.8f, 0.0f, 48000.0f, 7u);
        const int32_t typeAtStart = kept.callType;

        // The owner refreshes the controls every block.
        for (int block = 0; block < 100; ++block)
        {
            changed.controls.call = c.callLater;
            // Each pass renders both voices by the same 256 samples, so they stay in step and the
            // first differing block stops the test. Comparing the sound as well as callType
            // catches code that reads the control directly while the note plays.
            ASSERT_EQ (render (kept, 256), render (changed, 256));
        }
        EXPECT_EQ (changed.callType, typeAtStart);
    }
}

TEST (SynthPigVoice, SameSeedRendersTheSameCallAndAnotherSeedAnother)
{
    for (int32_t call = 1; call <= 3; ++call)
    {
        SCOPED_TRACE (::testing::Message() << "call " << call);
        // Breathing on, so the breath draws take part too.
        const auto controls = controlsFor (call, 0.7f);
        // The first two voices share a seed and the third has the next one up, so even
        // neighbouring seeds must lead to clearly different calls.
        pig::Voice a, b, c;
        a.start (controls, 0.3f, 64, 0.9f, 0.5f, 44100.0f, 123456789u);
        b.start (controls, 0.3f, 64, 0.9f, 0.5f, 44100.0f, 123456789u);
        c.start (controls, 0.3f, 64, 0.9f, 0.5f, 44100.0f, 123456790u);

        const auto first = render (a, 44100 * 2);
        const auto second = render (b, 44100 * 2);
        const auto other = render (c, 44100 * 2);
        EXPECT_EQ (first, second);

        // Some samples may coincide by chance, so not all have to differ: of the 88200 rendered,
        // more than 79380 must.
        size_t differing = 0;
        for (size_t i = 0; i < first.size(); ++i)
            differing += first[i] != other[i] ? 1 : 0;
        EXPECT_GT (differing, first.size() * 9 / 10);
    }
}

TEST (SynthPigVoice, RestartingWithTheSameSeedRepeatsTheCall)
{
    pig::Voice voice;
    voice.start (controlsFor (2, 0.5f), 0.0f, 60, 0.7f, 0.0f, 48000.0f, 42u);
    const auto first = render (voice, 30000);
    voice.releasing = true;
    // Running into the release leaves the envelope, release progress, filters and random state far
    // from their starting values. The second start must reset all that affects the sound, or the
    // repeat would not match.
    render (voice, 5000);
    voice.start (controlsFor (2, 0.5f), 0.0f, 60, 0.7f, 0.0f, 48000.0f, 42u);
    EXPECT_EQ (render (voice, 30000), first);
}

// A call rendered from a seed is part of the instrument's identity: these samples pin it.
TEST (SynthPigVoice, RenderedCallForAFixedSeedStaysTheSame)
{
    struct Case
    {
        int32_t note;
        float breath;
        int index;
        float expected;
    };
    // Call is 0, so notes 40, 60 and 84 reach call types 1, 2 and 3, and the last four rows repeat
    // note 60 with full breath. A change to the order or number of random draws, or to the
    // arithmetic, shows up here even where the sound stays plausible.
    const Case cases[] = {
        { 40, 0.0f, 0, -7.2073949e-06f },
        { 40, 0.0f, 15, -0.00860983972f },
        { 40, 0.0f, 1000, 0.0172517151f },
        { 40, 0.0f, 47999, -0.468545735f },
        { 60, 0.0f, 0, -2.57025167e-05f },
        { 60, 0.0f, 15, -0.0114127202f },
        { 60, 0.0f, 1000, -0.130664691f },
        { 60, 0.0f, 47999, 0.452029526f },
        { 84, 0.0f, 0, -0.000157342394f },
        { 84, 0.0f, 15, -0.00141113077f },
        { 84, 0.0f, 1000, 0.0850624889f },
        { 84, 0.0f, 47999, -0.190177828f },
        { 60, 1.0f, 0, -2.19507056e-05f },
        { 60, 1.0f, 1000, -0.124454632f },
        { 60, 1.0f, 24000, 0.468028069f },
        { 60, 1.0f, 47999, 0.447864294f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "note " << c.note << ", sample " << c.index);
        pig::Voice voice;
        voice.start (controlsFor (0, c.breath), 0.2f, c.note, 0.75f, 0.0f, 48000.0f, 0x5eed1234u);
        // Samples count from 0, so reaching index 15 takes 16 of them. Each case starts a new
        // voice and renders from the beginning, because a sample depends on the whole run before
        // it.
        const auto out = render (voice, c.index + 1);
        EXPECT_NEAR (out[static_cast<size_t> (c.index)], c.expected, 1.0e-5f);
    }
}

TEST (SynthPigVoice, EachCallGlidesIntoTheNoteFromItsOwnSide)
{
    struct Case
    {
        int32_t call;
        float velocity;
        double semitonesAtStart;
    };
    // Spike 0.6: grunt (2s + 1) above, oink (3s + 1.5) below, squeal (10s + 4) below, halved at velocity 0.
    const Case cases[] = {
        { 1, 1.0f, 2.2 }, { 2, 1.0f, -3.3 }, { 3, 1.0f, -10.0 },
        { 1, 0.0f, 1.1 }, { 2, 0.0f, -1.65 }, { 3, 0.0f, -5.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "call " << c.call << ", velocity " << c.velocity);
        auto controls = controlsFor (c.call);
        controls.rough = 0.0f;
        pig::Voice voice;
        voice.start (controls, 0.0f, 60, c.velocity, 0.0f, 48000.0f, 5u);
        EXPECT_NEAR (pitchOfTarget (voice) - 60.0, c.semitonesAtStart, 0.01);
        // The increment must already stand at its target on the first sample; otherwise the voice
        // would slide in from whatever value it held before.
        EXPECT_EQ (voice.inc[0], voice.incTarget[0]);

        // Half a second is enough for the glide to finish. The 0.1 semitone allowed afterwards
        // must leave room for the vibrato, which goes on and reaches 0.08 for calls 2 and 3.
        render (voice, 24000);
        EXPECT_NEAR (pitchOfTarget (voice) - 60.0, 0.0, 0.1);
    }
}

TEST (SynthPigVoice, SettledPitchIsTheKeyPlusBendWithinTheVibrato)
{
    struct Case
    {
        int32_t call, note;
        float pitchBend, sampleRate;
    };
    const Case cases[] = {
        { 1, 36, 0.0f, 48000.0f }, { 2, 60, 0.0f, 44100.0f }, { 3, 69, 0.0f, 96000.0f },
        { 2, 60, 2.0f, 48000.0f }, { 3, 84, -2.0f, 48000.0f }, { 1, 45, -1.5f, 22050.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "call " << c.call << ", note " << c.note << ", bend " << c.pitchBend);
        auto controls = controlsFor (c.call);
        controls.rough = 0.0f;
        pig::Voice voice;
        voice.start (controls, 0.0f, c.note, 0.8f, c.pitchBend, c.sampleRate, 11u);
        // The first 0.7 seconds are thrown away so that what remains of the glide does not widen
        // the range measured below.
        render (voice, samplesIn (0.7, c.sampleRate));

        double lowest = 1e9, highest = -1e9;
        // One second is sampled every 16 samples, 3000 readings at 48000 Hz. The window has to
        // contain both the top and the bottom of the vibrato, because each is checked with a
        // tolerance of only 0.005 semitones.
        for (int tick = 0; tick < samplesIn (1.0, c.sampleRate) / 16; ++tick)
        {
            render (voice, 16);
            lowest = std::min (lowest, pitchOfTarget (voice));
            highest = std::max (highest, pitchOfTarget (voice));
        }
        // The bend is in semitones and simply adds to the key: note 45 with a bend of -1.5 settles
        // around 43.5.
        const double key = c.note + c.pitchBend;
        const double vibrato = c.call == 1 ? 0.03 : 0.08;
        EXPECT_NEAR (highest - key, vibrato, 0.005);
        EXPECT_NEAR (lowest - key, -vibrato, 0.005);
    }
}

TEST (SynthPigVoice, ModulationWheelDeepensTheVibrato)
{
    auto controls = controlsFor (2);
    controls.rough = 0.0f;
    pig::Voice voice;
    // The second argument is the modulation wheel, here fully up.
    voice.start (controls, 1.0f, 60, 0.8f, 0.0f, 48000.0f, 3u);
    render (voice, 48000);
    double lowest = 1e9, highest = -1e9;
    for (int tick = 0; tick < 3000; ++tick)
    {
        render (voice, 16);
        lowest = std::min (lowest, pitchOfTarget (voice));
        highest = std::max (highest, pitchOfTarget (voice));
    }
    // With the wheel down this call swings by 0.08 semitones, so the full wheel adds 0.9 in each
    // direction.
    EXPECT_NEAR (highest - 60.0, 0.98, 0.01);
    EXPECT_NEAR (lowest - 60.0, -0.98, 0.01);
}

TEST (SynthPigVoice, ReleaseDropsThePitchBySquealSpikeOrHalfASemitone)
{
    struct Case
    {
        int32_t call;
        double fullDrop;
    };
    // The squeal falls by 3 * 0.6 + 1 = 2.8 semitones when its release has run its full course;
    // the other two calls fall by half a semitone whatever the spike.
    const Case cases[] = { { 1, 0.5 }, { 2, 0.5 }, { 3, 3.0 * 0.6 + 1.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "call " << c.call);
        auto controls = controlsFor (c.call);
        controls.rough = 0.0f;
        controls.release = 3.0f; // time constant 1 s
        pig::Voice voice;
        voice.start (controls, 0.0f, 60, 0.8f, 0.0f, 48000.0f, 8u);
        render (voice, 48000);
        voice.releasing = true;
        // Two seconds are two time constants, so the progress is 1 - exp (-2), about 0.865, and
        // the squeal should be about 2.42 semitones down. The voice is still active then, since a
        // release takes about nine time constants to end.
        render (voice, 2 * 48000);
        ASSERT_TRUE (voice.active);

        const double progress = 1.0 - std::exp (-2.0);
        EXPECT_NEAR (voice.releaseProgress, progress, 0.005);
        // The tolerance has to exceed the 0.08 semitones of vibrato that may sit on top of the
        // drop at the moment of reading.
        EXPECT_NEAR (pitchOfTarget (voice) - 60.0, -c.fullDrop * progress, 0.09);
    }
}

TEST (SynthPigVoice, ExtremeNotesAndRatesKeepIncrementsAndResonatorsInRange)
{
    const float rates[] = { 8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f };
    const int32_t notes[] = { 0, 127 };

    for (const float rate : rates)
    {
        for (const int32_t note : notes)
        {
            SCOPED_TRACE (::testing::Message() << "note " << note << " at " << rate << " Hz");
            pig::Controls controls = controlsFor (0);
            controls.spike = 1.0f;
            controls.rough = 1.0f;
            controls.age = note == 0 ? 1.0f : -1.0f;
            pig::Voice voice;
            // The bend pushes each end key further out: note 0 goes down by two semitones and note
            // 127 up by two, with the wheel, spike and rough all at 1.
            voice.start (controls, 1.0f, note, 1.0f, note == 0 ? -2.0f : 2.0f, rate, 77u);

            for (int i = 0; i < samplesIn (0.5, rate); ++i)
            {
                ASSERT_TRUE (std::isfinite (voice.nextSample()));
                for (int osc = 0; osc < 2; ++osc)
                {
                    ASSERT_LE (voice.inc[osc], 0.45f);
                    ASSERT_LE (voice.incTarget[osc], 0.45f);
                }
                for (const auto& resonator : voice.resonators)
                {
                    // The centre is worked back from float coefficients, so rounding can put it
                    // slightly past a limit it was held to. The factor 1e-4 allows for that, about
                    // 2 Hz at 21600 Hz.
                    const double centre = pig::test::centreOf (resonator, rate);
                    ASSERT_LE (centre, 0.45 * rate * (1.0 + 1e-4));
                    ASSERT_GE (centre, 10.0 * (1.0 - 1e-4));
                }
            }

            // These references take k from the voice itself, which leaves the centre as the only
            // thing that can differ, and the coefficients can be compared exactly.
            pig::Svf atTop, atBottom;
            atTop.set (0.45f * rate, voice.resonators[0].k, rate);
            atBottom.set (10.0f, voice.resonators[5].k, rate);
            // Note 127 raised by two semitones is 14080 Hz. The ceiling is 3600 Hz at a rate of
            // 8000 and 9922.5 Hz at 22050, so both oscillators are held there; at 44100 it is
            // 19845 Hz and the note fits.
            if (note == 127 && rate <= 22050.0f)
            {
                // Even a semitone of vibrato below the key is above 0.45 cycles per sample here.
                EXPECT_EQ (voice.incTarget[0], 0.45f);
                EXPECT_EQ (voice.incTarget[1], 0.45f);
                EXPECT_EQ (voice.resonators[0].a1, atTop.a1);
                EXPECT_EQ (voice.resonators[0].a2, atTop.a2);
            }
            // Note 0 is about 8.18 Hz, and the bend takes it to about 7.3 Hz, so the resonator
            // that follows it has to rest on the 10 Hz floor.
            if (note == 0)
            {
                // The body resonance follows a fundamental below 10 Hz.
                EXPECT_EQ (voice.resonators[5].a1, atBottom.a1);
                EXPECT_EQ (voice.resonators[5].a2, atBottom.a2);
            }
        }
    }
}

TEST (SynthPigVoice, ReleaseEndsAfterAboutNineTimeConstantsFromFullLevel)
{
    struct Case
    {
        float release, sampleRate;
        double timeConstant;
    };
    // The time constant is a third of "release", never below 5 ms.
    const Case cases[] = {
        { 0.01f, 48000.0f, 0.005 }, { 0.01f, 96000.0f, 0.005 }, { 0.0f, 44100.0f, 0.005 },
        { 0.3f, 48000.0f, 0.1 },    { 1.5f, 22050.0f, 0.5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "release " << c.release << " at " << c.sampleRate << " Hz");
        for (int32_t call = 1; call <= 3; ++call)
        {
            auto controls = controlsFor (call);
            controls.release = c.release;
            pig::Voice voice;
            voice.start (controls, 0.0f, 60, 0.9f, 0.0f, c.sampleRate, 1u + static_cast<uint32_t> (call));
            render (voice, samplesIn (0.05, c.sampleRate));
            // The attack must have reached exactly full level within 50 ms, because the expected
            // release length is counted from 1.
            ASSERT_EQ (voice.envelope, 1.0f);

            voice.releasing = true;
            int samples = 0;
            // The limit is a hundred time constants, far beyond the nine or so expected, so a
            // voice that never ends fails the test and does not hang it.
            while (voice.active && samples < 10 * samplesIn (c.timeConstant * 10.0, c.sampleRate))
            {
                voice.nextSample();
                ++samples;
            }
            ASSERT_FALSE (voice.active);

            // The envelope is multiplied by this factor once per sample, and the voice ends when
            // it has dropped below 1e-4. With 5 ms at 48000 Hz a time constant is 240 samples, and
            // ln (10000) * 240 is about 2210.5, so the 2211th sample is the last.
            const double perSample = std::exp (-1.0 / (c.timeConstant * c.sampleRate));
            const double expected = std::floor (std::log (1.0e-4) / std::log (perSample)) + 1.0;
            // The per-sample factor is a float just below 1, so long tails drift by a few hundredths of a percent.
            EXPECT_NEAR (samples, expected, 2.0 + 5.0e-4 * expected);
            // The same length in time constants is ln (10000), about 9.21, whatever the release
            // setting and sample rate.
            EXPECT_NEAR (samples / (c.timeConstant * c.sampleRate), 9.21, 0.02);
            EXPECT_EQ (voice.nextSample(), 0.0f);
        }
    }
}

TEST (SynthPigVoice, EveryCallStaysFiniteBoundedAndAudibleForSeconds)
{
    struct Setting
    {
        float spike, age, rough, snout, breath, modWheel, velocity;
    };
    const Setting settings[] = {
        { 0.6f, 0.0f, 0.35f, 0.5f, 0.0f, 0.0f, 0.8f },
        { 1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f },
    };
    const int32_t notes[] = { 0, 30, 60, 96, 127 };

    for (int32_t call = 1; call <= 3; ++call)
        for (const auto& s : settings)
            for (const int32_t note : notes)
            {
                SCOPED_TRACE (::testing::Message() << "call " << call << ", note " << note << ", spike " << s.spike
                                                   << ", rough " << s.rough << ", breath " << s.breath);
                pig::Controls controls = controlsFor (call, s.breath);
                controls.spike = s.spike;
                controls.age = s.age;
                controls.rough = s.rough;
                controls.snout = s.snout;
                controls.release = 0.5f;
                pig::Voice voice;
                voice.start (controls, s.modWheel, note, s.velocity, 0.0f, 48000.0f, 1000u + static_cast<uint32_t> (note));

                // Release 0.5 means a time constant of a sixth of a second, so the tail covers six
                // of them and the voice is still fading when it ends. Held part and tail are
                // joined so that the peak check also covers the step into the release.
                auto out = render (voice, 3 * 48000);
                voice.releasing = true;
                const auto tail = render (voice, 48000);
                out.insert (out.end(), tail.begin(), tail.end());

                // 1 / tanh (1) is about 1.313 and twice that is about 2.626, which the limit below
                // rounds up to 2.7.
                float peak = 0.0f;
                for (const float x : out)
                {
                    ASSERT_TRUE (std::isfinite (x));
                    peak = std::max (peak, std::abs (x));
                }
                // Saturation holds the gated, enveloped signal within 1 / tanh (1); the DC blocker can at most double it.
                EXPECT_LT (peak, 2.7f);
                // Only the three held seconds count towards loudness; the fading tail would pull
                // the average down.
                EXPECT_GT (pig::test::rms (out, 0, 3 * 48000), 0.01);
            }
}

TEST (SynthPigVoice, NoUsableSampleRateLeavesTheVoiceSilent)
{
    // NaN makes every ordered comparison false, so a guard written as rate <= 0 would let it
    // through, while one that asks for rate > 0 refuses all three.
    const float rates[] = { 0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN() };

    for (const float rate : rates)
    {
        SCOPED_TRACE (::testing::Message() << "rate " << rate);
        pig::Voice fresh;
        fresh.start (controlsFor (0), 0.0f, 60, 1.0f, 0.0f, rate, 1u);
        EXPECT_FALSE (fresh.active);
        for (const float x : render (fresh, 1000))
            ASSERT_EQ (x, 0.0f);

        // A sounding voice restarted without a usable rate falls silent as well.
        pig::Voice sounding;
        // Here the voice already has a valid rate and a running envelope, so a start that merely
        // returned early on a bad rate would leave the old note sounding.
        sounding.start (controlsFor (0), 0.0f, 60, 1.0f, 0.0f, 48000.0f, 1u);
        render (sounding, 1000);
        sounding.start (controlsFor (0), 0.0f, 60, 1.0f, 0.0f, rate, 2u);
        EXPECT_FALSE (sounding.active);
        for (const float x : render (sounding, 1000))
            ASSERT_EQ (x, 0.0f);
    }
}

TEST (SynthPigVoice, ClearingActiveSilencesAtOnceAndFreezesTheState)
{
    pig::Voice voice;
    voice.start (controlsFor (3), 0.0f, 80, 1.0f, 0.0f, 48000.0f, 9u);
    render (voice, 5000);
    voice.active = false;
    // The snapshot comes after active is cleared and before the silent samples, so any draw, phase
    // step or DC blocker update made while inactive would show as a difference.
    const uint32_t rng = voice.rng;
    const float phase = voice.phase1, dc = voice.dcY1;
    for (const float x : render (voice, 1000))
        ASSERT_EQ (x, 0.0f);
    EXPECT_EQ (voice.rng, rng);
    EXPECT_EQ (voice.phase1, phase);
    EXPECT_EQ (voice.dcY1, dc);
}

TEST (SynthPigVoice, VelocityIsClampedToTheUnitRange)
{
    // All four share seed 4, so 3.0 must sound exactly like 1.0 and -2.0 exactly like 0.0.
    // Comparing the rendered samples also shows that the unclamped value has no effect elsewhere
    // in the voice.
    pig::Voice loud, full, quiet, silent;
    loud.start (controlsFor (1), 0.0f, 50, 3.0f, 0.0f, 48000.0f, 4u);
    full.start (controlsFor (1), 0.0f, 50, 1.0f, 0.0f, 48000.0f, 4u);
    quiet.start (controlsFor (1), 0.0f, 50, -2.0f, 0.0f, 48000.0f, 4u);
    silent.start (controlsFor (1), 0.0f, 50, 0.0f, 0.0f, 48000.0f, 4u);
    EXPECT_EQ (loud.velocity, 1.0f);
    EXPECT_EQ (quiet.velocity, 0.0f);
    EXPECT_EQ (render (loud, 4800), render (full, 4800));
    EXPECT_EQ (render (quiet, 4800), render (silent, 4800));
}
