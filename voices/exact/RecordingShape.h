#pragma once

#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// How the recorded pig is tuned at a control update; the exact voice and the voice bank share it.
namespace pig
{

// The recorded pig's only vibrato is the modulation wheel's, at 5 Hz.
constexpr float recordingVibratoRate = 5.0f;

// The key's pitch with the modulation wheel's vibrato.
inline float recordingPitch (float keyPitch, float pitchBend, float modWheel, float vibratoPhase) noexcept
{
    return keyPitch + pitchBend + wheelVibratoDepth * modWheel * ::sinf (twoPi * vibratoPhase);
}

// The comb's loop adds a quarter sample of delay through its one-zero low-pass, which weighs the
// sample read now against the one before.
constexpr float combLowPassDelay = 0.25f;
constexpr float combLowPassNow = 0.75f;
constexpr float combLowPassBefore = 0.25f;
constexpr float shortestCombDelay = 2.0f;
constexpr float longestCombDelay = 16380.0f; // within the delay line
inline float combDelayFor (float period) noexcept
{
    return std::min (std::max (period - combLowPassDelay, shortestCombDelay), longestCombDelay);
}

// The comb's delay glides to a new pitch by this share a sample.
constexpr float combDelayGlide = 0.05f;

// Feedback per period chosen so that the comb rings down with a 0.6 s time constant at any pitch.
constexpr float combRingTime = 0.6f;
constexpr float mostCombFeedback = 0.985f;
inline float combFeedbackFor (float period, float sampleRate) noexcept
{
    return std::min (::expf (-period / (combRingTime * sampleRate)), mostCombFeedback);
}

// The recording goes into the comb through a DC blocker.
constexpr float recordingDcPole = 0.995f;

// The tuned blend: the comb made up for its resonant gain of 1 / (1 - feedback), and a sawtooth of
// five partials following the recording's loudness, 4 ms up and 60 ms down.
constexpr float combMakeUp = 4.0f;
constexpr float sawLevel = 1.6f;
constexpr int32_t sawPartials = 5;
constexpr float followerAttackTime = 0.004f;
constexpr float followerReleaseTime = 0.06f;

// The recorded pig's nasal resonance (nasalFrequencyFor): Q 6, its gain per unit of "snout".
constexpr float recordedNasalDamping = 0.16666667f;
constexpr float recordedNasalGainPerSnout = 0.8f;

// Loudness follows a 50 ms mean square.
constexpr float recordingLoudnessTime = 0.05f;

// A bigger throat plays the recording slower: up to half an octave either way.
inline float ageSpeedFor (float age) noexcept
{
    return ::exp2f (-0.5f * age);
}

// Far from its own pitch a recording stops sounding like the animal, so the speed is held to 0.25..1.8.
inline float speedRatioFor (float keyPitch, float baseFrequency) noexcept
{
    return std::min (std::max (pitchToFrequency (keyPitch) / baseFrequency, 0.25f), 1.8f);
}

// Deep keys get more sawtooth, so a low grunt still shows its pitch.
inline float subLevelFor (int32_t note) noexcept
{
    const float lowness = static_cast<float> (48 - note) / 24.0f;
    return lowness < 0.0f ? 1.0f : (lowness > 1.0f ? 4.0f : 3.0f * lowness + 1.0f);
}

// A recording at a fractional position, linearly interpolated; 0 outside it.
inline float readRecordingAt (const float* data, int32_t length, double p) noexcept
{
    // Same as truncating p and asking for both neighbours inside, without converting huge values to int.
    if (length < 2 || ! (p > -1.0 && p < static_cast<double> (length - 1)))
        return 0.0f;

    const auto i = static_cast<int32_t> (p);
    const float x0 = data[i];
    const float x1 = data[i + 1];
    return x0 + (x1 - x0) * static_cast<float> (p - static_cast<double> (i));
}

// Over the loop's last stretch the recording fades into the same distance past the loop's start, at
// equal power: the two passes of a noisy recording are uncorrelated.
inline float crossfadeIntoLoop (float s, const float* data, int32_t length, double position, double loopStart,
                                double loopEnd, double crossfade) noexcept
{
    const double d = position - (loopEnd - crossfade);
    const float w = static_cast<float> (std::min (d / crossfade, 1.0));
    const float s2 = readRecordingAt (data, length, loopStart + d);
    const float angle = w * pi / 2.0f;
    return s * ::cosf (angle) + ::sinf (angle) * s2;
}

// A read position that has run past the loop's end goes on from the end of the crossfade into the loop.
// A step longer than the loop (tiny loops, fast playback) must still land inside it.
inline double wrapIntoLoop (double position, double loopStart, double loopEnd, double crossfade) noexcept
{
    const double span = loopEnd - (loopStart + crossfade);
    double excess = position - loopEnd;
    if (excess >= span)
        excess = span > 0.0 ? std::fmod (excess, span) : 0.0;
    return loopStart + crossfade + excess;
}

inline float recordingDriveFor (float rough, float velocity, float spike) noexcept
{
    return 1.0f + 2.5f * rough + velocity * spike;
}

} // namespace pig
