#pragma once

#include "voices/exact/VoiceStages.h"

#include <cmath>
#include <cstdint>

// What makes a grunt a grunt, an oink an oink and a squeal a squeal: the synthetic pig's per-call
// constants and its pitch glide. The exact voice and the voice bank both read them from here.
namespace pig
{

constexpr int32_t grunt = 1;
constexpr int32_t oink = 2;
constexpr int32_t squeal = 3;

// Sound-shaping values of one call type; r is "rough", x the oink's vowel position.
struct CallTraits
{
    float detune;                                     // fold detune per unit of r
    float tremoloRate, tremoloRateRough;              // flutter rate (Hz) = rate + rateRough * r
    float flutterDepth, flutterDepthRough;            // flutter depth = depth + depthRough * r
    float aspiration, aspirationRough;                // breath noise = aspiration + aspirationRough * r
    float noiseWobble;                                // fold wobble base
    float driveBase;                                  // saturation drive per unit of r
    float dropPerSpike, dropBase;                     // release pitch drop = (dropPerSpike * s + dropBase) * p
    float f1, f1Vowel, f2, f2Vowel, f3, f3Vowel;      // formant = f + fVowel * x
    float q1, q23;
    float g1, g2, g2Velocity, g3;                     // formant gains; g2 + g2Velocity * v
    float bodyGain;                                   // body resonance gain added to 0.7 * low
    float vibratoDepth, vibratoRate;                  // full vibrato depth (semitones) and its rate (Hz)
};

// Indexed by call type - 1. A zero entry times a finite value adds exactly nothing, so the sums
// below give the same numbers as writing each call's formula out by hand.
constexpr CallTraits callTraits[3] = {
    // grunt
    { 0.003f, 22.0f, 12.0f, 0.35f, 0.55f, 0.05f, 0.3f, 0.04f, 2.5f, 0.0f, 0.5f,
      280.0f, 0.0f, 620.0f, 0.0f, 1900.0f, 0.0f, 5.0f, 6.0f, 1.0f, 0.7f, 0.0f, 0.25f, 0.35f, 0.03f, 4.2f },
    // oink: the vowel opens, F1 falling while F2 and F3 rise
    { 0.003f, 40.0f, 0.0f, 0.0f, 0.2f, 0.05f, 0.3f, 0.04f, 2.5f, 0.0f, 0.5f,
      420.0f, -80.0f, 850.0f, 1100.0f, 2400.0f, 400.0f, 3.5f, 5.0f, 0.7f, 0.95f, 0.0f, 0.6f, 0.35f, 0.08f, 4.2f },
    // squeal
    { 0.0045f, 70.0f, 0.0f, 0.0f, 0.25f, 0.08f, 0.55f, 0.22f, 4.0f, 3.0f, 1.0f,
      850.0f, 0.0f, 2300.0f, 0.0f, 3700.0f, 0.0f, 3.0f, 3.5f, 0.55f, 0.9f, 0.5f, 1.0f, 0.15f, 0.08f, 5.5f },
};

// The register's bounds for the call chosen by key ("Nach Alter"): keys below the first grunt, from
// it up to the second they oink, from there on they squeal.
constexpr int32_t lowestOinkKey = 48;
constexpr int32_t lowestSquealKey = 72;

// The call a key makes: the one chosen (1 grunt, 2 oink, 3 squeal), or for any other choice, such
// as 0 ("Nach Alter"), the one of the key's register. The key number decides, whatever the tuning.
inline int32_t callForKey (int32_t callChoice, int32_t note) noexcept
{
    if (callChoice >= grunt && callChoice <= squeal)
        return callChoice;
    return note < lowestOinkKey ? grunt : (note < lowestSquealKey ? oink : squeal);
}

inline const CallTraits& traitsOf (int32_t callType) noexcept
{
    return callTraits[callType == grunt ? 0 : (callType == oink ? 1 : 2)];
}

// The oink's vowel position 0..1: it opens between 50 ms and 210 ms into each phrase.
inline float vowelPosition (float t) noexcept
{
    float x = (t - 0.05f) / 0.16f;
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return x * x * (3.0f - 2.0f * x);
}

// Low keys get the chest: the body resonance at the fundamental fades out from C2 to C5.
inline float chestShare (int32_t note) noexcept
{
    return note <= 36 ? 1.0f : (note >= 72 ? 0.0f : 1.0f - static_cast<float> (note - 36) / 36.0f);
}

// Pitch glide in semitones, t seconds into a phrase: a grunt falls into the note from above, an oink
// rises into it from below, and a squeal shoots up from far below with a small overshoot hump.
// A harder spike and a higher velocity make the slide wider; a harder spike makes the squeal faster.
inline float glideOf (int32_t callType, float spike, float velocity, float t) noexcept
{
    const float s = spike;
    const float velocityScale = 0.5f * velocity + 0.5f;

    if (callType == grunt)
        return (2.0f * s + 1.0f) * velocityScale * ::expf (-t / 0.07f);
    if (callType == oink)
        return -(3.0f * s + 1.5f) * velocityScale * ::expf (-t / 0.05f);
    return 0.6f * s * ::expf (-t / 0.12f) * (1.0f - ::expf (-t / 0.02f))
           - (10.0f * s + 4.0f) * velocityScale * ::expf (-t / (0.09f - 0.06f * s));
}

// Seconds into a phrase after which the glide, at any spike and velocity, adds nothing to a pitch
// anywhere within the pitch wheel's two semitones of the key's pitch: it is then below a quarter of
// a unit in the last place of key pitch + bend, so that sum rounds back to itself.
inline float glideSettlesAfter (int32_t callType, float keyPitch) noexcept
{
    const float lowest = keyPitch - 2.0f;
    if (! (lowest > 0.0f))
        return HUGE_VALF;

    const double unit = std::ldexp (1.0, std::ilogb (lowest) - 23);
    // The largest factor in front of the slowest exponential of each call's glide.
    const double size = callType == grunt ? 3.0 : (callType == oink ? 4.5 : 14.6);
    const double slowest = callType == grunt ? 0.07 : (callType == oink ? 0.05 : 0.12);
    return static_cast<float> (slowest * std::log (4.0 * size / unit) * 1.001 + 0.001);
}

// Saturation drive: harder keys and rougher pigs drive the throat harder.
inline float callDriveFor (int32_t callType, float velocity, float spike, float rough) noexcept
{
    return 1.0f + velocity * spike + traitsOf (callType).driveBase * rough;
}

// Pitch in semitones on the MIDI scale at a control update: glide, vibrato, random wander and the
// drop on release around the key's pitch (the key number itself in equal temperament).
inline float pitchOf (int32_t callType, float keyPitch, float pitchBend, float spike, float velocity, float rough,
                      float phraseTime, float vibratoDepth, float vibratoPhase, float jitter, float releaseProgress) noexcept
{
    const CallTraits& call = traitsOf (callType);
    const float glide = glideOf (callType, spike, velocity, phraseTime);
    const float drop = (call.dropPerSpike * spike + call.dropBase) * releaseProgress;
    return keyPitch + pitchBend + glide + vibratoDepth * ::sinf (twoPi * vibratoPhase)
           + 0.1f * rough * jitter - drop;
}

} // namespace pig
