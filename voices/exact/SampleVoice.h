#pragma once

#include "voices/exact/Svf.h"
#include "voices/exact/VoiceData.h"

#include <array>
#include <cstdint>

namespace pig
{

// One held key played from a real pig recording: the looped recording resampled towards the key,
// blended by "tune" with a version exactly in tune (a comb ringing at the note plus a sawtooth that
// follows the recording's loudness). Allocated once with its owner; nothing is allocated while playing.
class SampleVoice
{
public:
    static constexpr int32_t delayLineSize = 16384; // power of two, so wrapping is a mask

    // Without a key pitch the key sounds in equal temperament.
    void start (const Controls& newControls, float newModWheel, const SampleRegion* newRegion, int32_t newNote,
                float newVelocity, float newPitchBend, float newSampleRate, uint32_t seed) noexcept
    {
        start (newControls, newModWheel, newRegion, newNote, newVelocity, newPitchBend, newSampleRate, seed,
               static_cast<float> (newNote));
    }
    void start (const Controls& newControls, float newModWheel, const SampleRegion* newRegion, int32_t newNote,
                float newVelocity, float newPitchBend, float newSampleRate, uint32_t seed, float newKeyPitch) noexcept;
    void updateControl() noexcept;
    float nextSample() noexcept;

    // The recording at a fractional position, linearly interpolated; 0 outside it.
    float read (double p) const noexcept;

    Controls controls;
    uint32_t rng = 0;
    Svf resonator;
    const SampleRegion* region = nullptr;
    float sampleRate = 48000.0f;
    int32_t note = 60;
    float keyPitch = 60.0f; // what the key sounds, in semitones on the MIDI scale: the note itself unless tuned
    float velocity = 0.0f;
    float pitchBend = 0.0f;
    float modWheel = 0.0f;
    bool active = false;
    bool releasing = false;
    // Double: past 100,000 samples a float keeps only a few bits of fraction, heard as pitch jitter.
    double position = 0.0;
    double step = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    double crossfade = 0.0;
    std::array<float, delayLineSize> delayLine {};
    int32_t writeIndex = 0;
    float delay = 2.0f;
    float delayTarget = 2.0f;
    float feedback = 0.0f;
    float combPrev = 0.0f;
    float inX1 = 0.0f;
    float inY1 = 0.0f;
    float subLevel = 1.0f;
    float subPhase = 0.0f;
    float subStep = 0.0f;
    float follower = 0.0f;
    float followerAttack = 0.0f;
    float followerRelease = 0.0f;
    float phraseTime = 0.0f;
    float nextBreath = 0.0f;
    float vibratoPhase = 0.0f;
    float gate = 1.0f;
    float gateTarget = 1.0f;
    float gateCoef = 0.0f;
    float envelope = 0.0f;
    float attackStep = 0.0f;
    float releaseFactor = 0.0f;
    float resonatorGain = 0.0f;
    float drive = 1.0f;
    float driveCeiling = 0.7615942f; // tanhf (drive), kept from the control update: the saturation's most expensive call
    float outputGain = 0.0f;
    float meanSquare = 0.25f;
    float meanSquareCoef = 0.0f;
    float dcX1 = 0.0f;
    float dcY1 = 0.0f;
    int32_t controlCountdown = 0;
};

} // namespace pig
