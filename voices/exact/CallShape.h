#pragma once

#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// What makes a grunt a grunt, an oink an oink and a squeal a squeal: the synthetic pig's per-call
// values, its pitch glide and the rest of its throat. The exact voice and the voice bank both read
// them from here.
namespace pig
{

constexpr int32_t grunt = 1;
constexpr int32_t oink = 2;
constexpr int32_t squeal = 3;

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

// Sound-shaping values of one call type; s is "spike", v the velocity, r "rough", x the oink's vowel
// position, p the release's progress.
struct CallTraits
{
    // The glide into the note, in semitones: a slide (slide + slidePerSpike s) (0.5 v + 0.5) fading
    // with the time constant slideTime - slideTimePerSpike s, from above where it is positive and
    // from below where negative; on top, where humpPerSpike is not 0, a hump humpPerSpike s
    // e^(-t / humpTime) (1 - e^(-t / humpRise)).
    float slide = 0.0f, slidePerSpike = 0.0f;
    float slideTime = 1.0f, slideTimePerSpike = 0.0f; // seconds
    float humpPerSpike = 0.0f;
    float humpTime = 1.0f, humpRise = 1.0f; // seconds; without a hump they keep its sums finite
    float dropPerSpike = 0.0f, dropBase = 0.0f; // release pitch drop = (dropPerSpike s + dropBase) p
    float detune = 0.0f;                        // fold detune per unit of r
    float tremoloRate = 0.0f, tremoloRateRough = 0.0f;   // flutter rate (Hz) = rate + rateRough r
    float flutterDepth = 0.0f, flutterDepthRough = 0.0f; // flutter depth = depth + depthRough r
    float aspiration = 0.0f, aspirationRough = 0.0f;     // breath noise = aspiration + aspirationRough r
    float noiseWobble = 0.0f;                            // fold wobble base
    float driveBase = 0.0f;                              // saturation drive per unit of r
    float f1 = 0.0f, f1Vowel = 0.0f, f2 = 0.0f, f2Vowel = 0.0f, f3 = 0.0f, f3Vowel = 0.0f; // formant = f + fVowel x
    float q1 = 1.0f, q23 = 1.0f;
    float g1 = 0.0f, g2 = 0.0f, g2Velocity = 0.0f, g3 = 0.0f; // formant gains; g2 + g2Velocity v
    float bodyGain = 0.0f;                                    // body resonance gain added to the chest's
    float vibratoDepth = 0.0f, vibratoRate = 0.0f;            // full vibrato depth (semitones) and its rate (Hz)
};

// Indexed by call type - 1. A zero entry times a finite value adds exactly nothing, so the sums
// below give the same numbers as writing each call's formula out by hand.
constexpr CallTraits callTraits[3] = {
    [] {
        CallTraits call;
        // It falls into the note from above.
        call.slide = 1.0f;
        call.slidePerSpike = 2.0f;
        call.slideTime = 0.07f;
        call.dropBase = 0.5f;
        call.detune = 0.003f;
        call.tremoloRate = 22.0f;
        call.tremoloRateRough = 12.0f;
        call.flutterDepth = 0.35f;
        call.flutterDepthRough = 0.55f;
        call.aspiration = 0.05f;
        call.aspirationRough = 0.3f;
        call.noiseWobble = 0.04f;
        call.driveBase = 2.5f;
        call.f1 = 280.0f;
        call.f2 = 620.0f;
        call.f3 = 1900.0f;
        call.q1 = 5.0f;
        call.q23 = 6.0f;
        call.g1 = 1.0f;
        call.g2 = 0.7f;
        call.g3 = 0.25f;
        call.bodyGain = 0.35f;
        call.vibratoDepth = 0.03f;
        call.vibratoRate = 4.2f;
        return call;
    }(),
    [] {
        CallTraits call;
        // It rises into the note from below while its vowel opens, F1 falling as F2 and F3 rise.
        call.slide = -1.5f;
        call.slidePerSpike = -3.0f;
        call.slideTime = 0.05f;
        call.dropBase = 0.5f;
        call.detune = 0.003f;
        call.tremoloRate = 40.0f;
        call.flutterDepthRough = 0.2f;
        call.aspiration = 0.05f;
        call.aspirationRough = 0.3f;
        call.noiseWobble = 0.04f;
        call.driveBase = 2.5f;
        call.f1 = 420.0f;
        call.f1Vowel = -80.0f;
        call.f2 = 850.0f;
        call.f2Vowel = 1100.0f;
        call.f3 = 2400.0f;
        call.f3Vowel = 400.0f;
        call.q1 = 3.5f;
        call.q23 = 5.0f;
        call.g1 = 0.7f;
        call.g2 = 0.95f;
        call.g3 = 0.6f;
        call.bodyGain = 0.35f;
        call.vibratoDepth = 0.08f;
        call.vibratoRate = 4.2f;
        return call;
    }(),
    [] {
        CallTraits call;
        // It shoots up from far below, faster with a harder spike, with a small overshoot hump.
        call.slide = -4.0f;
        call.slidePerSpike = -10.0f;
        call.slideTime = 0.09f;
        call.slideTimePerSpike = 0.06f;
        call.humpPerSpike = 0.6f;
        call.humpTime = 0.12f;
        call.humpRise = 0.02f;
        call.dropPerSpike = 3.0f;
        call.dropBase = 1.0f;
        call.detune = 0.0045f;
        call.tremoloRate = 70.0f;
        call.flutterDepthRough = 0.25f;
        call.aspiration = 0.08f;
        call.aspirationRough = 0.55f;
        call.noiseWobble = 0.22f;
        call.driveBase = 4.0f;
        call.f1 = 850.0f;
        call.f2 = 2300.0f;
        call.f3 = 3700.0f;
        call.q1 = 3.0f;
        call.q23 = 3.5f;
        call.g1 = 0.55f;
        call.g2 = 0.9f;
        call.g2Velocity = 0.5f;
        call.g3 = 1.0f;
        call.bodyGain = 0.15f;
        call.vibratoDepth = 0.08f;
        call.vibratoRate = 5.5f;
        return call;
    }(),
};

inline const CallTraits& traitsOf (int32_t callType) noexcept
{
    return callTraits[callType == grunt ? 0 : (callType == oink ? 1 : 2)];
}

// A harder key slides further: the glide's depth at a velocity, half of it at velocity 0.
constexpr float glideVelocityShare = 0.5f;
inline float glideVelocityScale (float velocity) noexcept
{
    return glideVelocityShare * velocity + (1.0f - glideVelocityShare);
}

// The oink's vowel opens between 50 ms and 210 ms into each phrase.
constexpr float vowelOpensAt = 0.05f;
constexpr float vowelOpensOver = 0.16f;

// The oink's vowel position 0..1, t seconds into a phrase.
inline float vowelPosition (float t) noexcept
{
    float x = (t - vowelOpensAt) / vowelOpensOver;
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
    const CallTraits& call = traitsOf (callType);
    const float s = spike;
    const float slide = (call.slidePerSpike * s + call.slide) * glideVelocityScale (velocity)
                      * ::expf (-t / (call.slideTime - call.slideTimePerSpike * s));
    if (call.humpPerSpike == 0.0f)
        return slide;
    return call.humpPerSpike * s * ::expf (-t / call.humpTime) * (1.0f - ::expf (-t / call.humpRise)) + slide;
}

// Seconds into a phrase after which the glide, at any spike and velocity, adds nothing to a pitch
// whose key pitch and bend come to keyAndBend (their sum as pitchOf adds them): the glide is then
// below a quarter of a unit in the last place of that sum, so adding it rounds back to the sum. An
// MPE bend may take the sum far below the key, even to 0, where the glide never stops counting.
inline float glideSettlesAfter (int32_t callType, float keyAndBend) noexcept
{
    const float magnitude = std::fabs (keyAndBend);
    if (! (magnitude > 0.0f && std::isfinite (magnitude)))
        return HUGE_VALF;

    const double unit = std::ldexp (1.0, std::ilogb (magnitude) - 23);
    const CallTraits& call = traitsOf (callType);
    // The largest factor in front of the slowest exponential of the call's glide.
    const double size = std::fabs (static_cast<double> (call.slide) + call.slidePerSpike) + call.humpPerSpike;
    const double slowest = call.humpPerSpike != 0.0f ? std::max (call.slideTime, call.humpTime) : call.slideTime;
    return static_cast<float> (slowest * std::log (4.0 * size / unit) * 1.001 + 0.001);
}

// Saturation drive: harder keys and rougher pigs drive the throat harder.
inline float callDriveFor (int32_t callType, float velocity, float spike, float rough) noexcept
{
    return 1.0f + velocity * spike + traitsOf (callType).driveBase * rough;
}

// Random pitch wander: a new target every 110 ms, approached by 2 % at each control update, up to
// 0.1 semitone per unit of "rough".
inline int32_t jitterTicksFor (float sampleRate) noexcept
{
    return static_cast<int32_t> (0.11f * sampleRate / static_cast<float> (controlInterval));
}
constexpr float jitterApproach = 0.02f;
constexpr float wanderDepth = 0.1f;

// The call's own vibrato fades in between 0.25 s and 0.65 s after the note starts.
constexpr float vibratoFadeStart = 0.25f;
constexpr float vibratoFadeLength = 0.4f;

// Pitch in semitones on the MIDI scale at a control update: glide, vibrato, random wander and the
// drop on release around the key's pitch (the key number itself in equal temperament).
inline float pitchOf (int32_t callType, float keyPitch, float pitchBend, float spike, float velocity, float rough,
                      float phraseTime, float vibratoDepth, float vibratoPhase, float jitter, float releaseProgress) noexcept
{
    const CallTraits& call = traitsOf (callType);
    const float glide = glideOf (callType, spike, velocity, phraseTime);
    const float drop = (call.dropPerSpike * spike + call.dropBase) * releaseProgress;
    return keyPitch + pitchBend + glide + vibratoDepth * ::sinf (twoPi * vibratoPhase)
           + wanderDepth * rough * jitter - drop;
}

// The folds: each one's level in the excitation, and their pitch gliding per sample toward the
// control update's by this share.
constexpr float foldLevel = 0.5f;
constexpr float foldPitchGlide = 0.08f;
// The noise pushes the second fold this much of the first's push, the other way.
constexpr float secondFoldPush = 0.7f;
// Breath noise is loudest while the folds are open, the first part of the first fold's cycle.
constexpr float foldsOpenUntil = 0.35f;
constexpr float closedFoldsAspiration = 0.45f;
// The chest steadies the folds: low keys wobble less.
constexpr float chestSteadiesFolds = 0.7f;
constexpr float shimmerPerRough = 0.22f;

// The noise that wobbles the folds: a one-pole low-pass at 700 Hz (4398.23 = 2 pi 700).
inline float noiseCoefficientFor (float sampleRate) noexcept
{
    return 1.0f - ::expf (-4398.23f / sampleRate);
}

// The throat's resonators beside the call's three formants (formants 2 and 3 never below the 2nd
// and 3rd harmonic, the 1st never below the fundamental): the nasal resonance (nasalFrequencyFor),
// the nasal anti-resonance, which is subtracted, and the body at the fundamental, loud on low keys.
constexpr float nasalDamping = 0.1f;
constexpr float nasalGainPerSnout = 0.9f;
constexpr float antiResonanceFrequency = 650.0f; // times the throat scale
constexpr float antiResonanceDamping = 0.2f;
constexpr float antiResonanceGainPerSnout = 0.5f;
constexpr float bodyDamping = 0.6666667f;
constexpr float chestGain = 0.7f;

// Loudness follows a 20 ms mean square.
constexpr float callLoudnessTime = 0.02f;

} // namespace pig
