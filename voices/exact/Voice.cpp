#include "voices/exact/Voice.h"

#include "voices/exact/CallShape.h"
#include "voices/exact/Random.h"
#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>

namespace pig
{
namespace
{
    // Sawtooth with the polyBLEP residual taken off around the wrap, so high notes do not alias.
    inline float bandLimitedSaw (float phase, float increment) noexcept
    {
        float residual = 0.0f;
        if (phase < increment)
        {
            const float t = phase / increment;
            residual = 2.0f * t - t * t - 1.0f;
        }
        else if (phase > 1.0f - increment)
        {
            const float t = (phase - 1.0f) / increment;
            residual = t * t + 2.0f * t + 1.0f;
        }
        return 2.0f * phase - 1.0f - residual;
    }
} // namespace

void Voice::start (const Controls& newControls, float newModWheel, int32_t newNote, float newVelocity,
                   float newPitchBend, float newSampleRate, uint32_t seed, float newKeyPitch) noexcept
{
    // Every coefficient divides by the rate; without a usable one the voice stays quiet.
    if (! (newSampleRate > 0.0f))
    {
        active = false;
        return;
    }

    sampleRate = newSampleRate;
    pitchBend = newPitchBend;
    modWheel = newModWheel;
    note = newNote;
    keyPitch = newKeyPitch;
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    controls = newControls;

    // The call by register and the throat follow the key number, whatever the tuning.
    callType = callForKey (controls.call, note);

    rng = seed;

    for (auto& resonator : resonators)
    {
        resonator.s1 = 0.0f;
        resonator.s2 = 0.0f;
    }

    // The second fold starts at a random point of its cycle.
    const float u = draw (rng);
    phase1 = 0.0f;
    phase2 = 0.5f * u + 0.5f;

    phraseTime = 0.0f;
    noteTime = 0.0f;
    nextBreath = controls.breath >= minimumBreath ? breathInterval (controls.breath, rng) : 0.0f;

    vibratoPhase = 0.0f;
    tremoloPhase = 0.0f;
    jitter = 0.0f;
    jitterTarget = 0.0f;
    jitterCountdown = 0;
    controlCountdown = 0;
    gate = 1.0f;
    envelope = 0.0f;
    releaseProgress = 0.0f;
    active = true;
    releasing = false;
    pulseToggle = false;
    meanSquare = 0.25f;
    dcX1 = 0.0f;
    dcY1 = 0.0f;
    noise = 0.0f;
    inc[0] = 0.0f;
    inc[1] = 0.0f;

    updateControl (true);

    // The first cycle already sounds at the computed pitch.
    inc[0] = incTarget[0];
    inc[1] = incTarget[1];
}

void Voice::updateControl (bool initial) noexcept
{
    const float dt = static_cast<float> (controlInterval) / sampleRate;
    const float s = controls.spike;
    const float v = velocity;
    const float r = controls.rough;
    const float breath = controls.breath;

    if (! initial)
    {
        phraseTime += dt;
        noteTime += dt;

        scheduleCallBreath (phraseTime, nextBreath, releasing, breath, rng);
    }

    // The pig draws breath during the last 18 % of each phrase; a released note is never gated.
    gateTarget = breathGateTarget (nextBreath, phraseTime, releasing);
    gateCoef = breathGateCoefficientFor (sampleRate);

    if (jitterCountdown-- <= 1)
    {
        jitterTarget = draw (rng);
        jitterCountdown = jitterTicksFor (sampleRate);
    }
    jitter += (jitterTarget - jitter) * jitterApproach;

    // The vibrato fades in and does not restart with a breath.
    const CallTraits& call = traitsOf (callType);
    const float vibratoDepth = std::clamp ((noteTime - vibratoFadeStart) / vibratoFadeLength, 0.0f, 1.0f) * call.vibratoDepth
                               + wheelVibratoDepth * modWheel;
    vibratoPhase += dt * call.vibratoRate;
    if (vibratoPhase >= 1.0f)
        vibratoPhase -= 1.0f;

    const float t = phraseTime;
    const float pitch = pitchOf (callType, keyPitch, pitchBend, s, v, r, t, vibratoDepth, vibratoPhase, jitter, releaseProgress);
    const float f0 = pitchToFrequency (pitch);

    const float d = call.detune * r;
    incTarget[0] = std::min (f0 * (1.0f + d) / sampleRate, highestCyclesPerSample);
    incTarget[1] = std::min (f0 * (1.0f - d) / sampleRate, highestCyclesPerSample);

    // Older pigs have longer throats; resonances also rise slowly with the key.
    const float throat = throatScale (controls.age, note);

    const float x = vowelPosition (t);
    const float f1 = call.f1 + call.f1Vowel * x;
    const float f2 = call.f2 + call.f2Vowel * x;
    const float f3 = call.f3 + call.f3Vowel * x;

    const float low = chestShare (note);
    const float snout = controls.snout;

    // A formant never sinks below the harmonic it belongs to.
    resonators[0].set (std::max (f0, f1 * throat), 1.0f / call.q1, sampleRate);
    resonators[1].set (std::max (2.0f * f0, f2 * throat), 1.0f / call.q23, sampleRate);
    resonators[2].set (std::max (3.0f * f0, f3 * throat), 1.0f / call.q23, sampleRate);
    resonators[3].set (nasalFrequencyFor (throat, f0), nasalDamping, sampleRate);
    resonators[4].set (antiResonanceFrequency * throat, antiResonanceDamping, sampleRate);
    resonators[5].set (f0, bodyDamping, sampleRate);

    resonatorGain[0] = call.g1;
    resonatorGain[1] = call.g2 + call.g2Velocity * v;
    resonatorGain[2] = call.g3;
    resonatorGain[3] = nasalGainPerSnout * snout;
    resonatorGain[4] = antiResonanceGainPerSnout * snout;
    resonatorGain[5] = chestGain * low + call.bodyGain;

    tremoloStep = (call.tremoloRate + call.tremoloRateRough * r) / sampleRate;
    tremoloDepth = call.flutterDepth + call.flutterDepthRough * r;
    aspiration = call.aspiration + call.aspirationRough * r;

    noiseFm = (1.0f - chestSteadiesFolds * low) * call.noiseWobble * r;
    shimmer = shimmerPerRough * r;
    drive = callDriveFor (callType, v, s, r);
    driveCeiling = ::tanhf (drive);

    attackStep = attackStepFor (s, sampleRate);
    releaseFactor = releaseFactorFor (controls.release, sampleRate);
    meanSquareCoef = smoothingCoefficient (callLoudnessTime, sampleRate);
    noiseCoef = noiseCoefficientFor (sampleRate);
    outputGain = outputGainFor (v);
}

float Voice::nextSample() noexcept
{
    if (! active)
        return 0.0f;

    if (controlCountdown-- <= 1)
    {
        updateControl (false);
        controlCountdown = controlInterval;
    }

    // Per-sample glide hides the control-rate steps in pitch.
    inc[0] += (incTarget[0] - inc[0]) * foldPitchGlide;
    inc[1] += (incTarget[1] - inc[1]) * foldPitchGlide;

    noise += (draw (rng) - noise) * noiseCoef;
    const float nm = noise * noiseFm;

    const float saw1 = bandLimitedSaw (phase1, inc[0]);
    const float saw2 = bandLimitedSaw (phase2, inc[1]);
    const float level1 = pulseToggle ? 1.0f - shimmer : 1.0f;

    // The noise pushes the two folds' frequencies in opposite directions.
    phase1 += inc[0] * (1.0f + nm);
    if (phase1 >= 1.0f)
    {
        phase1 -= 1.0f;
        pulseToggle = ! pulseToggle;
    }
    phase2 += inc[1] * (1.0f - secondFoldPush * nm);
    if (phase2 >= 1.0f)
        phase2 -= 1.0f;

    // Aspiration is loudest while the folds are open.
    const float breathNoise = draw (rng) * aspiration * (phase1 < foldsOpenUntil ? 1.0f : closedFoldsAspiration);
    const float excitation = foldLevel * (level1 * saw1 + saw2) + breathNoise;

    float b[6];
    for (int i = 0; i < 6; ++i)
        b[i] = resonators[i].bandpass (excitation);

    // Times k, each resonator has unit gain at its centre; the nasal anti-resonance is subtracted.
    const float y = b[0] * resonators[0].k * resonatorGain[0] + b[1] * resonators[1].k * resonatorGain[1]
                    + b[2] * resonators[2].k * resonatorGain[2] + b[3] * resonators[3].k * resonatorGain[3]
                    - b[4] * resonators[4].k * resonatorGain[4] + b[5] * resonators[5].k * resonatorGain[5];

    // Loudness follows a 20 ms mean square so all calls and keys saturate alike.
    const float loudness = loudnessFactor (meanSquare, y, meanSquareCoef);

    tremoloPhase += tremoloStep;
    if (tremoloPhase >= 1.0f)
        tremoloPhase -= 1.0f;
    const float flutter = tremoloDepth * (0.5f + 0.5f * ::sinf (twoPi * tremoloPhase));

    const float w = ::tanhf (loudness * y * (1.0f - flutter) * drive) / driveCeiling;

    if (! stepEnvelope (envelope, releasing, attackStep, releaseFactor))
        active = false;
    if (releasing)
        releaseProgress += (1.0f - releaseFactor) * (1.0f - releaseProgress);

    gate += (gateTarget - gate) * gateCoef;

    const float out = gate * (w * envelope) * outputGain;

    return blockDc (dcX1, dcY1, out);
}

} // namespace pig
