#pragma once

#include "voices/exact/Svf.h"
#include "voices/exact/VoiceData.h"

#include <cstdint>

namespace pig
{

// Synthetic pig call: two detuned band-limited saws for the vocal folds plus breath noise,
// six parallel resonators for the throat and snout, then loudness, flutter, saturation,
// envelope, breathing gate and a DC blocker. Pitch and coefficients move every 16 samples.
// The owner writes the public inputs directly; nothing here allocates.
struct Voice
{
    Controls controls;
    int32_t callType = 1;  // 1 grunt, 2 oink, 3 squeal; fixed for the note
    uint32_t rng = 1;
    Svf resonators[6];
    float sampleRate = 48000.0f;
    int32_t note = 60;
    float keyPitch = 60.0f; // what the key sounds, in semitones on the MIDI scale: the note itself unless tuned
    float velocity = 0.0f;
    float pitchBend = 0.0f;  // semitones
    float modWheel = 0.0f;
    bool active = false;
    bool releasing = false;
    bool pulseToggle = false;
    float phase1 = 0.0f, phase2 = 0.0f;
    float inc[2] = { 0.0f, 0.0f };
    float incTarget[2] = { 0.0f, 0.0f };
    float phraseTime = 0.0f;
    float noteTime = 0.0f;
    float nextBreath = 0.0f;  // 0 = not breathing
    float vibratoPhase = 0.0f;
    float tremoloPhase = 0.0f, tremoloStep = 0.0f, tremoloDepth = 0.0f;
    float jitter = 0.0f, jitterTarget = 0.0f;
    int32_t jitterCountdown = 0;
    int32_t controlCountdown = 0;
    float gate = 1.0f, gateTarget = 1.0f, gateCoef = 0.0f;
    float envelope = 0.0f, attackStep = 0.0f, releaseFactor = 0.0f;
    float releaseProgress = 0.0f;
    float resonatorGain[6] = {};
    float noise = 0.0f, noiseFm = 0.0f, noiseCoef = 0.0f;
    float aspiration = 0.0f;
    float shimmer = 0.0f;
    float drive = 1.0f;
    float driveCeiling = 0.7615942f; // tanhf (drive), kept from the control update: the saturation's most expensive call
    float outputGain = 0.0f;
    float meanSquare = 0.25f, meanSquareCoef = 0.0f;
    float dcX1 = 0.0f, dcY1 = 0.0f;

    // A rate of zero or below leaves the voice silent instead of dividing by it. Without a key pitch
    // the key sounds in equal temperament.
    void start (const Controls& newControls, float newModWheel, int32_t newNote, float newVelocity,
                float newPitchBend, float newSampleRate, uint32_t seed) noexcept
    {
        start (newControls, newModWheel, newNote, newVelocity, newPitchBend, newSampleRate, seed, static_cast<float> (newNote));
    }
    void start (const Controls& newControls, float newModWheel, int32_t newNote, float newVelocity,
                float newPitchBend, float newSampleRate, uint32_t seed, float newKeyPitch) noexcept;
    void updateControl (bool initial) noexcept;
    float nextSample() noexcept;
};

} // namespace pig
