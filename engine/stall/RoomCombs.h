#pragma once

#include <cstdint>

namespace pig
{

// The eight parallel combs of one side of the stall's room, as juce::Reverb runs them (one-pole
// damping in the loop, its denormal guard included). memory holds the delay lines end to end: comb i
// starts at start[i], is size[i] long and is at index[i]; last[i] is its damping filter's memory.
struct RoomCombs
{
    float* memory;
    const int32_t* start;
    const int32_t* size;
    int32_t* index;
    float* last;
    float* out; // the combs' summed output, one per sample of the block
};

// One or two sides' combs over a block of the same input, eight combs at once in SIMD lanes and both
// sides side by side, so that one side's damping loop runs while the other's waits for its result.
void runRoomCombs (const RoomCombs* sides, int32_t numSides, const float* input, const float* damp,
                   const float* feedback, int32_t numSamples) noexcept;

// The four all-passes of one side in series over a block, in place, as juce::Reverb runs them. Every
// all-pass must be at least numSamples long, so that no sample of the block reads what the block wrote.
void runRoomAllPasses (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* block,
                       int32_t numSamples) noexcept;

} // namespace pig
