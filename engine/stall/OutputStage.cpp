// The instrument's output stage and a peak meter, along the samples of a block. Highway compiles this
// file once per SIMD target; the best proven one the processor runs is chosen at run time.

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each further target, so the path must be
// one the include search finds.
#define HWY_TARGET_INCLUDE "engine/stall/OutputStage.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "engine/stall/OutputStage.h"
#include "voices/simd/ProvenTargets.h"

#include <algorithm>
#include <cmath>

// Code up to HWY_AFTER_NAMESPACE is compiled for the current target's instruction set. The
// namespace named after the target keeps the copies from clashing.
HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;
using DF = hn::ScalableTag<float>;
using VF = hn::Vec<DF>;

// Works in place, and every channel uses the same gains, one per sample. Tanh keeps the result
// within -1 to 1: a sample of 0.5 with gain 2 becomes about 0.76.
void SoftClipRamp (float* const* channels, int32_t numChannels, const float* gains, int32_t numSamples)
{
    const DF d;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    for (int32_t c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        int32_t i = 0;
        // Only whole vectors are handled here: with 4 lanes and 10 samples, 8 go through this loop
        // and 2 are left. Unaligned loads and stores let the buffers start at any sample.
        for (; i + n <= numSamples; i += n)
            hn::StoreU (hn::Tanh (d, hn::Mul (hn::LoadU (d, x + i), hn::LoadU (d, gains + i))), d, x + i);
        // The leftover samples use the same Highway Tanh instead of std::tanh, so they follow the
        // same curve as the rest.
        for (; i < numSamples; ++i)
            x[i] = hn::GetLane (hn::Tanh (d, hn::Set (d, x[i] * gains[i])));
    }
}

void SoftClipFlat (float* const* channels, int32_t numChannels, float gain, int32_t numSamples)
{
    const DF d;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    const VF g = hn::Set (d, gain);
    for (int32_t c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        int32_t i = 0;
        for (; i + n <= numSamples; i += n)
            hn::StoreU (hn::Tanh (d, hn::Mul (hn::LoadU (d, x + i), g)), d, x + i);
        for (; i < numSamples; ++i)
            x[i] = hn::GetLane (hn::Tanh (d, hn::Set (d, x[i] * gain)));
    }
}

float PeakOf (const float* x, int32_t numSamples)
{
    const DF d;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    // Starting from zero makes the peak of an empty block 0.
    VF peak = hn::Zero (d);
    int32_t i = 0;
    for (; i + n <= numSamples; i += n)
        peak = hn::Max (peak, hn::Abs (hn::LoadU (d, x + i)));
    // Each lane has kept its own maximum until now; they are folded into one before the leftover
    // samples join in.
    float result = hn::GetLane (hn::MaxOfLanes (d, peak));
    for (; i < numSamples; ++i)
        result = std::max (result, std::fabs (x[i]));
    return result;
}

} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pig
{
// The tables of per-target functions and the public wrappers belong in the HWY_ONCE part, because
// repeating them in every pass would define them more than once.
HWY_EXPORT (SoftClipRamp);
HWY_EXPORT (SoftClipFlat);
HWY_EXPORT (PeakOf);

void softClip (float* const* channels, int32_t numChannels, const float* gains, int32_t numSamples) noexcept
{
    PIG_DYNAMIC_DISPATCH (SoftClipRamp) (channels, numChannels, gains, numSamples);
}

void softClip (float* const* channels, int32_t numChannels, float gain, int32_t numSamples) noexcept
{
    PIG_DYNAMIC_DISPATCH (SoftClipFlat) (channels, numChannels, gain, numSamples);
}

float peakOf (const float* samples, int32_t numSamples) noexcept
{
    return PIG_DYNAMIC_DISPATCH (PeakOf) (samples, numSamples);
}
} // namespace pig
#endif
