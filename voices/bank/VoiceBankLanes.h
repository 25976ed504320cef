#pragma once

#include "voices/exact/VoiceData.h"

#include <cstdint>

// The voice bank's state in structure-of-arrays form: one array entry per lane, so that one SIMD
// register holds the same field of several voices, and the frame of values all lanes share. Field
// meanings are those of pig::Voice and pig::SampleVoice; a lane is loaded from a started exact voice
// and then runs on its own.
namespace pig
{

// Every lane count a SIMD target may use (4, 8 or 16 floats) divides this.
constexpr int32_t bankLanes = 32;

// One field of every lane, aligned for the widest vector.
template <typename T>
struct alignas (64) Lanes
{
    T v[bankLanes];

    T& operator[] (int32_t lane) noexcept { return v[lane]; }
    const T& operator[] (int32_t lane) const noexcept { return v[lane]; }
};

// The synthetic pig, lane by lane.
struct SyntheticLanes
{
    // Sounding state, stepped every sample.
    Lanes<int32_t> active, releasing, pulseToggle, controlCountdown;
    Lanes<uint32_t> rng;
    Lanes<float> inc0, inc1, incTarget0, incTarget1, phase1, phase2, noise;
    Lanes<float> s1[6], s2[6], a1[6], a2[6], a3[6], kGain[6]; // kGain: k times the resonator's gain
    Lanes<float> meanSquare, tremoloPhase, envelope, releaseProgress, gate, dcX1, dcY1;
    // The flutter's sine and cosine, turned every sample and set from tremoloPhase at each control update.
    Lanes<float> tremoloSine, tremoloCosine;

    // Set by the control update every 16 samples.
    Lanes<float> noiseCoef, noiseFm, shimmer, aspiration, meanSquareCoef, tremoloStep, tremoloDepth;
    Lanes<float> tremoloTurnSine, tremoloTurnCosine, tremoloTurnStep; // one sample's turn, for that step
    Lanes<float> drive, driveInverse, attackStep, releaseFactor, gateTarget, gateCoef;
    Lanes<float> k[6], tunedArgument[6], tangent[6]; // pi f / rate the resonator was last tuned to, its tangent
    Lanes<int32_t> tangentsUntilAfresh;

    // Control state.
    Lanes<int32_t> callType, jitterCountdown;
    Lanes<float> note, keyPitch, velocity, pitchBend, phraseTime, noteTime, nextBreath, vibratoPhase, jitter, jitterTarget;
    Lanes<float> throat, chest, outputGain, nextDrive, nextDriveInverse, glideSettles;
    Lanes<float> modWheel; // the call's own (MPE); below 0 it follows the frame's

    // Mixing: the pan and the gain a held note's pressure asks for (pig::NotePressure).
    Lanes<float> gainLeft, gainRight, pressure, pressureTarget;
};

// The recorded pig, lane by lane. Read positions stay in double precision, as in the exact voice.
struct SampleLanes
{
    Lanes<int32_t> active, releasing, controlCountdown, writeIndex, dataOffset, length;
    Lanes<double> position, step, loopStart, loopEnd, crossfade, regionRate;
    Lanes<float> delay, delayTarget, feedback, combPrev, inX1, inY1, subLevel, subPhase, subStep;
    Lanes<float> follower, followerAttack, followerRelease, s1, s2, a1, a2, a3, resonatorGain;
    Lanes<float> gate, gateTarget, gateCoef, envelope, attackStep, releaseFactor, drive, driveInverse;
    Lanes<float> outputGain, meanSquare, meanSquareCoef, dcX1, dcY1;
    // The sawtooth's sine and cosine, turned every sample and set from subPhase at each control update.
    Lanes<float> subSine, subCosine, subTurnSine, subTurnCosine, subTurnStep;

    // Control state.
    Lanes<uint32_t> rng;
    Lanes<float> note, keyPitch, velocity, pitchBend, phraseTime, nextBreath, vibratoPhase, speedRatio, throat;
    Lanes<float> modWheel; // the call's own (MPE); below 0 it follows the frame's
    Lanes<float> baseFrequency; // of the region the lane plays
    Lanes<float> tunedArgument, tangent, nextDrive, nextDriveInverse;
    Lanes<int32_t> tangentsUntilAfresh;
    Lanes<float> tunedPitch, tunedSpeed; // what the pitch's and playback's settings were last worked out from

    // Mixing: the pan and the gain a held note's pressure asks for (pig::NotePressure).
    Lanes<float> gainLeft, gainRight, pressure, pressureTarget;
};

// Values every lane takes from the same knobs and rate, worked out once when they change instead of
// in every lane's control update. The exact voices compute the same numbers with the same calls.
struct BankFrame
{
    Controls controls;
    float modWheel = 0.0f;
    float sampleRate = 0.0f;
    float dt = 0.0f; // seconds per control update
    float breathGateCoef = 0.0f;
    float attackStep = 0.0f;
    float releaseFactor = 0.0f;
    float syntheticMeanSquareCoef = 0.0f, noiseCoef = 0.0f;
    float sampleMeanSquareCoef = 0.0f, followerAttack = 0.0f, followerRelease = 0.0f;
    float ageSpeed = 1.0f; // the recordings' speed factor for the throat size
    float pressureCoef = 0.0f;
    int32_t jitterTicks = 0;
    const float* recordings = nullptr;
    float* comb = nullptr;
};

} // namespace pig
