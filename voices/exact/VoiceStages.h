#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Pieces the synthetic and the recorded pig share, so both voices breathe, swell and fade alike.
namespace pig
{

constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;

// Control values are recomputed every this many samples.
constexpr int32_t controlInterval = 16;

// The MIDI scale: key 69 is the A of 440 Hz, twelve keys make an octave.
constexpr float referencePitch = 69.0f;
constexpr float referenceFrequency = 440.0f;
constexpr float semitonesPerOctave = 12.0f;

// Equal-tempered frequency of a (fractional) MIDI pitch.
inline float pitchToFrequency (float pitch) noexcept
{
    return referenceFrequency * ::exp2f ((pitch - referencePitch) / semitonesPerOctave);
}

// Past this many cycles per sample a sawtooth stops being one and a resonator's tangent warping runs
// away toward Nyquist.
constexpr float highestCyclesPerSample = 0.45f;

// The modulation wheel's vibrato at full throw, in semitones.
constexpr float wheelVibratoDepth = 0.9f;

// Each pig's level on either side at the middle key, and on a mono output.
constexpr float panLevel = 0.42f;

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
constexpr float breathGateOpensFor = 0.82f; // of a phrase
inline float breathGateTarget (float nextBreath, float phraseTime, bool releasing) noexcept
{
    return (nextBreath > 0.0f && phraseTime > breathGateOpensFor * nextBreath && ! releasing) ? 0.0f : 1.0f;
}

// The breathing gate opens and closes with a 12 ms time constant.
inline float breathGateCoefficientFor (float sampleRate) noexcept
{
    return smoothingCoefficient (0.012f, sampleRate);
}

// A running mean square pulls every call and key to the same level before the saturation: half the
// inverse of its root, held to 0.3..5.
constexpr float meanSquareBias = 1e-9f;
constexpr float quietestLoudness = 0.3f;
constexpr float loudestLoudness = 5.0f;
inline float loudnessFactor (float& meanSquare, float y, float coefficient) noexcept
{
    meanSquare += (y * y - meanSquare) * coefficient;
    return std::min (std::max (0.5f / ::sqrtf (meanSquare + meanSquareBias), quietestLoudness), loudestLoudness);
}

// A call ends once its release has fallen below -80 dB.
constexpr float envelopeEnd = 1e-4f;

// One envelope step; returns false once a release has ended (that sample still sounds).
inline bool stepEnvelope (float& envelope, bool releasing, float attackStep, float releaseFactor) noexcept
{
    if (! releasing)
    {
        envelope = std::min (envelope + attackStep, 1.0f);
        return true;
    }

    envelope *= releaseFactor;
    return ! (envelope < envelopeEnd);
}

// A harder key is louder: 0.35 at velocity 0 to 1 at full velocity.
inline float outputGainFor (float velocity) noexcept
{
    return 0.35f + 0.65f * (velocity * velocity);
}

// Output DC blocker.
constexpr float dcBlockerPole = 0.9985f;
inline float blockDc (float& x1, float& y1, float in) noexcept
{
    y1 = dcBlockerPole * y1 + in - x1;
    x1 = in;
    return y1;
}

// The nasal resonance: at 1250 Hz times the throat scale, but never below 1.5 f0, above the fundamental.
constexpr float nasalFrequency = 1250.0f;
constexpr float nasalHarmonic = 1.5f;
inline float nasalFrequencyFor (float throat, float f0) noexcept
{
    return nasalFrequency * throat < nasalHarmonic * f0 ? nasalHarmonic * f0 : nasalFrequency * throat;
}

} // namespace pig
