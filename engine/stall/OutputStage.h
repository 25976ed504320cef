#pragma once

#include <cstdint>

namespace pig
{

// The output stage along the samples: x = tanh (x * gain), one gain per sample shared by the channels.
void softClip (float* const* channels, int32_t numChannels, const float* gains, int32_t numSamples) noexcept;
// The same with one gain for the whole block.
void softClip (float* const* channels, int32_t numChannels, float gain, int32_t numSamples) noexcept;
// Largest magnitude in a block.
float peakOf (const float* samples, int32_t numSamples) noexcept;

} // namespace pig
