#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/stall/RoomCombs.h"

#include <cstdint>
#include <vector>

// The stall's room as juce::Reverb makes it (Freeverb's eight combs and four all-passes per side, its
// tunings, damping, smoothing and denormal guard), with the eight combs of a side side by side in one
// SIMD vector and no division per sample. Its output differs from juce::Reverb's only in the order in
// which the combs are summed. The fast engine uses it; the exact engine keeps juce::Reverb.
class StallReverb
{
public:
    StallReverb();

    // The stall's room at a "stall" setting of 0 to 1, for this reverb and for juce::Reverb alike.
    static juce::Reverb::Parameters roomFor (float stall) noexcept;

    void setParameters (const juce::Reverb::Parameters& newParameters);
    // Allocates the delay lines for the rate; call outside the audio thread, as with juce::Reverb.
    void setSampleRate (double sampleRate);
    void reset() noexcept;

    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;

    static constexpr int numCombs = 8, numAllPasses = 4;

    // One side's delay lines, end to end in one block.
    struct Side
    {
        std::vector<float> memory;
        alignas (32) int32_t combStart[numCombs] = {}, combSize[numCombs] = {}, combIndex[numCombs] = {};
        alignas (32) float combLast[numCombs] = {};
        int32_t allPassStart[numAllPasses] = {}, allPassSize[numAllPasses] = {}, allPassIndex[numAllPasses] = {};

        void setSizes (const int32_t (&combs)[numCombs], const int32_t (&allPasses)[numAllPasses]);
        void clear() noexcept;
        pig::RoomCombs combs (float* out) noexcept;
    };

private:
    void updateDamping() noexcept;

    // Up to this many samples of the levels and the combs' input and output are worked out at once:
    // never more than the shortest delay line, so that no sample of a chunk reads what it wrote.
    static constexpr int chunk = 256;
    int chunkLength = chunk;
    // Steps the damping and feedback ramps and the input through a chunk; returns how many samples.
    int prepareChunk (const float* left, const float* right, int numSamples) noexcept;
    // The combs and then the all-passes of the first numSides sides over a prepared chunk, into wet.
    void runSides (int numSides, int length) noexcept;
    // Whether the wet and dry levels hold still over a chunk; while they ramp they go sample by
    // sample (a mono stall, as juce::Reverb's, never steps the second wet level).
    bool levelsAreSteady (bool stereo) const noexcept;
    float combInput[chunk], dampChunk[chunk], feedbackChunk[chunk], wet[2][chunk];

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    Side sides[2];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
