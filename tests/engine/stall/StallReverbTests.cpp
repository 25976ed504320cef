// The fast engine's stall against juce::Reverb, which the exact engine keeps: the same room.

#include "engine/stall/StallReverb.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <vector>

// Both reverbs process the same signal in place, and the energy of their difference must lie more
// than 120 dB below that of the expected output, an amplitude ratio under one in a million.
TEST (StallReverb, SoundsAsJuceReverbAtEveryRateInStereoAndMonoOnEveryTarget)
{
    struct Case
    {
        double rate;
        int channels;
        int block;
    };
    // Lengths such as 33 and 100 leave a remainder after whole vectors of eight floats, so the
    // ends of blocks are tested along with the vector loops.
    const Case cases[] = { { 8000.0, 2, 100 }, { 22050.0, 1, 64 }, { 44100.0, 2, 512 }, { 48000.0, 1, 1000 },
                           { 96000.0, 2, 33 }, { 192000.0, 2, 4096 } };

    for (const auto target : hwy::SupportedAndGeneratedTargets())
    for (const auto& c : cases)
    {
        hwy::SetSupportedTargetsForTest (target);
        SCOPED_TRACE (juce::String (hwy::TargetName (target)) + ", " + juce::String (c.rate) + " Hz, "
                      + juce::String (c.channels) + " channels");
        juce::Reverb expected;
        StallReverb fast;
        expected.setSampleRate (c.rate);
        fast.setSampleRate (c.rate);

        // Bursts of noise with silence between them, and the stall moved now and then.
        uint32_t rng = 1;
        double signal = 0.0, difference = 0.0;
        const int total = static_cast<int> (c.rate * 1.5);
        for (int start = 0, block = 0; start < total; start += c.block, ++block)
        {
            // The first block sets the room before any sound. Later changes fall on blocks 7, 14
            // and 21 with stall 0.7, 0.3 and 1.0, and so on.
            if (block % 7 == 0)
            {
                const auto room = StallReverb::roomFor (static_cast<float> (block % 11) / 10.0f);
                expected.setParameters (room);
                fast.setParameters (room);
            }

            std::vector<float> a[2], b[2];
            for (int ch = 0; ch < c.channels; ++ch)
            {
                a[ch].resize (static_cast<size_t> (c.block));
                for (auto& x : a[ch])
                {
                    // The unsigned product wraps modulo 2^32, which makes the noise the same in
                    // every run. Both channels draw from one sequence, so the two sides differ.
                    rng = rng * 1664525u + 1013904223u;
                    // Read as signed and scaled, the noise stays within about 0.86. Five blocks of
                    // it alternate with five of silence, where only the reverb's tail is compared.
                    x = (block / 5) % 2 == 0 ? static_cast<float> (static_cast<int32_t> (rng)) * 4.0e-10f : 0.0f;
                }
                b[ch] = a[ch];
            }

            if (c.channels == 2)
            {
                expected.processStereo (a[0].data(), a[1].data(), c.block);
                fast.processStereo (b[0].data(), b[1].data(), c.block);
            }
            else
            {
                expected.processMono (a[0].data(), c.block);
                fast.processMono (b[0].data(), c.block);
            }

            for (int ch = 0; ch < c.channels; ++ch)
                for (size_t i = 0; i < a[ch].size(); ++i)
                {
                    // By now the buffers hold the processed output, so the level is that of the
                    // reverb and not of the noise fed in.
                    signal += static_cast<double> (a[ch][i]) * a[ch][i];
                    difference += static_cast<double> (a[ch][i] - b[ch][i]) * (a[ch][i] - b[ch][i]);
                }
        }
        // Zero gives the choice of target back to Highway. It comes before the checks because a
        // failing ASSERT leaves the test and would otherwise keep later tests on this target.
        hwy::SetSupportedTargetsForTest (0);
        ASSERT_GT (signal, 0.0);
        // The floor keeps identical outputs from dividing by zero; they then pass with a very
        // large ratio.
        EXPECT_GT (10.0 * std::log10 (signal / std::max (difference, 1e-300)), 120.0);
    }
}

TEST (StallReverb, ResetLeavesSilenceAndSettledLevels)
{
    StallReverb fast;
    fast.setSampleRate (48000.0);
    fast.setParameters (StallReverb::roomFor (1.0f));
    std::vector<float> l (4800, 0.5f), r (4800, -0.25f);
    // A tenth of a second of constant, unequal input fills the reverb on both sides.
    fast.processStereo (l.data(), r.data(), 4800);

    fast.reset();
    std::vector<float> silenceL (4800, 0.0f), silenceR (4800, 0.0f);
    fast.processStereo (silenceL.data(), silenceR.data(), 4800);
    for (size_t i = 0; i < silenceL.size(); ++i)
    {
        // Exactly zero, not merely quiet: any remainder in the reverb's memory would come out
        // here.
        EXPECT_EQ (silenceL[i], 0.0f);
        EXPECT_EQ (silenceR[i], 0.0f);
    }
}
