#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Pieces the synthetic and the recorded pig share, so both voices breathe, swell and fade alike.
namespace pig
{

constexpr float twoPi = 6.28318530717959f;

// Control values are recomputed every this many samples.
constexpr int32_t controlInterval = 16;

// Equal-tempered frequency of a (fractional) MIDI pitch.
inline float pitchToFrequency (float pitch) noexcept
{
    return 440.0f * ::exp2f ((pitch - 69.0f) / 12.0f);
}

// A bigger throat (age towards +1) lowers every resonance; they also rise slowly with the key.
inline float throatScale (float age, int32_t note) noexcept
{
    return ::exp2f (-0.55f * age) * ::exp2f (0.02f * static_cast<float> (note - 60));
}

// Per-sample coefficient of a one-pole smoother with the given time constant.
inline float smoothingCoefficient (float seconds, float sampleRate) noexcept
{
    return 1.0f - ::expf (-1.0f / (seconds * sampleRate));
}

// The attack takes 12 ms at spike 0 and 3 ms at spike 1.
inline float attackStepFor (float spike, float sampleRate) noexcept
{
    return 1.0f / ((0.012f - 0.009f * spike) * sampleRate);
}

// The release time constant is a third of the "release" value, never below 5 ms.
inline float releaseFactorFor (float release, float sampleRate) noexcept
{
    return ::expf (-1.0f / (std::max (release / 3.0f, 0.005f) * sampleRate));
}

// The last 18 % of every phrase is the pig drawing breath; a released note is never gated.
inline float breathGateTarget (float nextBreath, float phraseTime, bool releasing) noexcept
{
    return (nextBreath > 0.0f && phraseTime > 0.82f * nextBreath && ! releasing) ? 0.0f : 1.0f;
}

// A running mean square pulls every call and key to the same level before the saturation.
inline float loudnessFactor (float& meanSquare, float y, float coefficient) noexcept
{
    meanSquare += (y * y - meanSquare) * coefficient;
    return std::min (std::max (0.5f / ::sqrtf (meanSquare + 1e-9f), 0.3f), 5.0f);
}

// One envelope step; returns false once a release has fallen below -80 dB (that sample still sounds).
inline bool stepEnvelope (float& envelope, bool releasing, float attackStep, float releaseFactor) noexcept
{
    if (! releasing)
    {
        envelope = std::min (envelope + attackStep, 1.0f);
        return true;
    }

    envelope *= releaseFactor;
    return ! (envelope < 1e-4f);
}

// Output DC blocker.
inline float blockDc (float& x1, float& y1, float in) noexcept
{
    y1 = 0.9985f * y1 + in - x1;
    x1 = in;
    return y1;
}

} // namespace pig
