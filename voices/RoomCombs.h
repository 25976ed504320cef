#pragma once

#include <cstdint>

namespace pig
{

// The eight parallel combs of one side of the stall's room over a block, as juce::Reverb runs them
// (one-pole damping in the loop, its denormal guard included), eight at once in SIMD lanes.
// memory holds the delay lines end to end: comb i starts at start[i], is size[i] long and is at
// index[i]; last[i] is its damping filter's memory. out[k] = the combs' summed output for input[k].
void runRoomCombs (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* last,
                   const float* input, const float* damp, const float* feedback, float* out, int32_t numSamples) noexcept;

// The four all-passes of one side in series over a block, in place, as juce::Reverb runs them. Every
// all-pass must be at least numSamples long, so that no sample of the block reads what the block wrote.
void runRoomAllPasses (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* block,
                       int32_t numSamples) noexcept;

} // namespace pig
