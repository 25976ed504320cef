#include "engine/stall/StallAndGain.h"

#include "engine/stall/OutputStage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
float gainFactor (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

// Tolerant float comparison: non-finite values match only themselves, otherwise within the
// smallest normal float or one epsilon of the larger magnitude.
bool nearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace

void StallAndGain::prepare (double sampleRate, float gainDecibels)
{
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    fastReverb.setSampleRate (sampleRate);
    fastReverb.reset();
    gainSmoother.reset (sampleRate, 0.02);
    lastStall = -1.0f;
    gainSmoother.setCurrentAndTargetValue (gainFactor (gainDecibels));
    stallSleep.prepare (sampleRate);
}

void StallAndGain::set (float stall, float gainDecibels) noexcept
{
    if (! nearlyEqual (lastStall, stall))
    {
        lastStall = stall;
        const auto room = StallReverb::roomFor (stall);
        reverb.setParameters (room);
        fastReverb.setParameters (room);
        stallSleep.retuned();
    }

    gainSmoother.setTargetValue (gainFactor (gainDecibels));
}

void StallAndGain::process (juce::AudioBuffer<float>& buffer, bool fastEngine) noexcept
{
    if (fastEngine)
        processFast (buffer);
    else
        processExactly (buffer);
}

void StallAndGain::processExactly (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numChannels >= 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (buffer.getWritePointer (0), numSamples);

    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gainSmoother.getNextValue();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = ::tanhf (channels[c][i] * g);
    }
}

// The tanh runs along the samples, and once the stall has rung out it sleeps, so a block without
// sound costs next to nothing.
void StallAndGain::processFast (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int voiced = std::min (numChannels, 2); // the voices and the stall use the first two
    auto* const* channels = buffer.getArrayOfWritePointers();

    const auto peak = [&] {
        float result = 0.0f;
        for (int c = 0; c < voiced; ++c)
            result = std::max (result, pig::peakOf (channels[c], numSamples));
        return result;
    };

    const bool silent = peak() == 0.0f;
    stallSleep.hear (silent, numSamples);
    if (stallSleep.isAsleep())
    {
        // tanh (0) is 0: the cleared block is already the output.
        gainSmoother.skip (numSamples);
        return;
    }

    if (numChannels >= 2)
        fastReverb.processStereo (channels[0], channels[1], numSamples);
    else if (numChannels == 1)
        fastReverb.processMono (channels[0], numSamples);

    if (silent && stallSleep.fallsAsleep (peak()))
        fastReverb.reset();

    if (! gainSmoother.isSmoothing())
    {
        pig::softClip (channels, numChannels, gainSmoother.getTargetValue(), numSamples);
        gainSmoother.skip (numSamples);
        return;
    }

    applyGainRamp (channels, numChannels, numSamples);
}

// While the gain ramps, its values go into a short table a stretch at a time, shared by the channels.
void StallAndGain::applyGainRamp (float* const* channels, int numChannels, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += static_cast<int> (gainRamp.size()))
    {
        const int length = std::min (static_cast<int> (gainRamp.size()), numSamples - start);
        for (int i = 0; i < length; ++i)
            gainRamp[static_cast<size_t> (i)] = gainSmoother.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            float* part = channels[c] + start;
            pig::softClip (&part, 1, gainRamp.data(), length);
        }
    }
}
