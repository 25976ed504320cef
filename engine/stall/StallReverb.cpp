/*
 * Turns a mono or stereo block into its reverberated version in place, a chunk at a time. For each
 * chunk the input is scaled into one mono feed, the combs of each side run on that feed, their sum
 * goes through that side's all-passes, and the result is mixed with the dry signal. Parameters
 * only set targets that the smoothers approach while samples are processed. The delay lines must
 * be sized for the sample rate before any block runs, and resizing them also silences the room.
 */
#include "engine/stall/StallReverb.h"

namespace
{
bool isFrozen (float freezeMode) noexcept { return freezeMode >= 0.5f; }

} // namespace

StallReverb::StallReverb()
{
    // Targets first: resetting the smoothers in setSampleRate jumps them to their targets, so a
    // new reverb starts at its levels without a ramp.
    setParameters (juce::Reverb::Parameters());
    setSampleRate (44100.0);
}

juce::Reverb::Parameters StallReverb::roomFor (float stall) noexcept
{
    juce::Reverb::Parameters room;
    room.roomSize = 0.42f;
    room.damping = 0.62f;
    room.wetLevel = 0.7f * stall;
    room.dryLevel = 1.0f - 0.35f * stall;
    room.width = 0.85f;
    room.freezeMode = 0.0f;
    return room;
}

void StallReverb::setParameters (const juce::Reverb::Parameters& newParameters)
{
    const float wet = newParameters.wetLevel * 3.0f;
    // With roomFor (1) the levels 0.7 wet, 0.65 dry and width 0.85 become dry 1.3, wet1 0.5 * 2.1
    // * 1.85 = 1.9425 and wet2 0.5 * 2.1 * 0.15 = 0.1575. At width 1 wet2 is 0 and neither side
    // hears the other's room.
    dryGain.setTargetValue (newParameters.dryLevel * 2.0f);
    wetGain1.setTargetValue (0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue (0.5f * wet * (1.0f - newParameters.width));
    gain = isFrozen (newParameters.freezeMode) ? 0.0f : 0.015f;
    parameters = newParameters;
    updateDamping();
}

void StallReverb::updateDamping() noexcept
{
    if (isFrozen (parameters.freezeMode))
    {
        // No damping and full feedback keep the tail circulating, while the zero input gain lets
        // nothing new in.
        damping.setTargetValue (0.0f);
        feedback.setTargetValue (1.0f);
        return;
    }
    damping.setTargetValue (parameters.damping * 0.4f);
    // A room size of 0.42 gives 0.42 * 0.28 + 0.7 = 0.8176; sizes from 0 to 1 stay below 1, so the
    // tail decays.
    feedback.setTargetValue (parameters.roomSize * 0.28f + 0.7f);
}

void StallReverb::setSampleRate (double sampleRate)
{
    static const short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
    static const short allPassTunings[] = { 556, 441, 341, 225 };
    const int stereoSpread = 23;
    const int rate = static_cast<int> (sampleRate);
    chunkLength = chunk;

    for (int side = 0; side < 2; ++side)
    {
        int32_t combs[numCombs], allPasses[numAllPasses];
        for (int i = 0; i < numCombs; ++i)
            combs[i] = (rate * (combTunings[i] + side * stereoSpread)) / 44100;
        for (int i = 0; i < numAllPasses; ++i)
            allPasses[i] = (rate * (allPassTunings[i] + side * stereoSpread)) / 44100;
        sides[side].setSizes (combs, allPasses);
        for (const int32_t size : allPasses)
            chunkLength = std::min (chunkLength, std::max<int> (size, 1));
    }

    const double smoothTime = 0.01;
    damping.reset (sampleRate, smoothTime);
    feedback.reset (sampleRate, smoothTime);
    dryGain.reset (sampleRate, smoothTime);
    wetGain1.reset (sampleRate, smoothTime);
    wetGain2.reset (sampleRate, smoothTime);
}

void StallReverb::reset() noexcept
{
    // The smoothers are left alone, so a ramp under way carries on over the emptied lines.
    for (auto& side : sides)
        side.clear();
}

void StallReverb::Side::setSizes (const int32_t (&combs)[numCombs], const int32_t (&allPasses)[numAllPasses])
{
    int32_t total = 0;
    for (int i = 0; i < numCombs; ++i)
    {
        combStart[i] = total;
        combSize[i] = std::max (combs[i], 1);
        total += combSize[i];
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        // The all-passes follow the combs in the same block, so their starts count on from the
        // combs' total.
        allPassStart[i] = total;
        allPassSize[i] = std::max (allPasses[i], 1);
        total += allPassSize[i];
    }
    memory.assign (static_cast<size_t> (total), 0.0f);
    clear();
}

void StallReverb::Side::clear() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    for (int i = 0; i < numCombs; ++i)
    {
        combIndex[i] = 0;
        combLast[i] = 0.0f;
    }
    for (auto& index : allPassIndex)
        index = 0;
}

pig::RoomCombs StallReverb::Side::combs (float* out) noexcept
{
    // These pointers lead into this side, so running the combs moves its indices and filter
    // memories on; setSizes may reallocate the lines and leave an older view dangling.
    return { memory.data(), combStart, combSize, combIndex, combLast, out };
}

void StallReverb::runSides (int numSides, int length) noexcept
{
    const pig::RoomCombs combs[] = { sides[0].combs (wet[0]), sides[1].combs (wet[1]) };
    pig::runRoomCombs (combs, numSides, combInput, dampChunk, feedbackChunk, length);
    for (int side = 0; side < numSides; ++side)
    {
        auto& s = sides[side];
        pig::runRoomAllPasses (s.memory.data(), s.allPassStart, s.allPassSize, s.allPassIndex, wet[side], length);
    }
}

bool StallReverb::levelsAreSteady (bool stereo) const noexcept
{
    // In mono a changed wetGain2 would report smoothing forever, as nothing steps it, and the
    // steady path would never be taken.
    return ! dryGain.isSmoothing() && ! wetGain1.isSmoothing() && ! (stereo && wetGain2.isSmoothing());
}

int StallReverb::prepareChunk (const float* left, const float* right, int numSamples) noexcept
{
    const int length = std::min (numSamples, chunkLength);
    for (int i = 0; i < length; ++i)
    {
        // The feed is a copy, so the caller's samples stay dry until the mix overwrites them.
        combInput[i] = right != nullptr ? (left[i] + right[i]) * gain : left[i] * gain;
        dampChunk[i] = damping.getNextValue();
        feedbackChunk[i] = feedback.getNextValue();
    }
    return length;
}

void StallReverb::processStereo (float* left, float* right, int numSamples) noexcept
{
    // At 44100 Hz a block of 600 samples goes as 225, 225 and 150.
    for (int done = 0; done < numSamples;)
    {
        float* l = left + done;
        float* r = right + done;
        const int length = prepareChunk (l, r, numSamples - done);
        runSides (2, length);
        const float* outL = wet[0];
        const float* outR = wet[1];

        if (levelsAreSteady (true))
        {
            const float dry = dryGain.getTargetValue(), wet1 = wetGain1.getTargetValue(), wet2 = wetGain2.getTargetValue();
            for (int i = 0; i < length; ++i)
            {
                l[i] = outL[i] * wet1 + outR[i] * wet2 + l[i] * dry;
                r[i] = outR[i] * wet1 + outL[i] * wet2 + r[i] * dry;
            }
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const float dry = dryGain.getNextValue();
                const float wet1 = wetGain1.getNextValue();
                const float wet2 = wetGain2.getNextValue();
                l[i] = outL[i] * wet1 + outR[i] * wet2 + l[i] * dry;
                r[i] = outR[i] * wet1 + outL[i] * wet2 + r[i] * dry;
            }
        }
        done += length;
    }
}

void StallReverb::processMono (float* samples, int numSamples) noexcept
{
    for (int done = 0; done < numSamples;)
    {
        float* x = samples + done;
        const int length = prepareChunk (x, nullptr, numSamples - done);
        // Only the first side runs; the second keeps its lines and indices as they were.
        runSides (1, length);
        const float* out = wet[0];

        if (levelsAreSteady (false))
        {
            const float dry = dryGain.getTargetValue(), wet1 = wetGain1.getTargetValue();
            for (int i = 0; i < length; ++i)
                x[i] = out[i] * wet1 + x[i] * dry;
        }
        else
        {
            for (int i = 0; i < length; ++i)
            {
                const float dry = dryGain.getNextValue();
                const float wet1 = wetGain1.getNextValue();
                x[i] = out[i] * wet1 + x[i] * dry;
            }
        }
        done += length;
    }
}
