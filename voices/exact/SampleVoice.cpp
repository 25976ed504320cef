/*
 * Plays one note from a looped recording and turns it into a tuned, saturated output stream.
 * Starting a note resets the running state, fixes the loop bounds and runs one control update.
 * After that each sample counts down to the next control update, which turns pitch, controls and
 * breathing into the steps, targets and coefficients that the sample code uses. Within a sample,
 * the recording feeds a comb and a loudness follower for a sawtooth; their blend passes through
 * the nasal resonance, saturation, envelope, breath gate and DC blocker.
 */
#include "voices/exact/SampleVoice.h"

#include "voices/exact/Random.h"
#include "voices/exact/RecordingShape.h"
#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>

namespace pig
{

namespace
{
constexpr int32_t delayMask = SampleVoice::delayLineSize - 1;
} // namespace

void SampleVoice::start (const Controls& newControls, float newModWheel, const SampleRegion* newRegion,
                         int32_t newNote, float newVelocity, float newPitchBend, float newSampleRate,
                         uint32_t seed, float newKeyPitch) noexcept
{
    // Speed and tuning divide by these rates and by the base pitch; a voice that cannot play stays silent.
    if (! (newSampleRate > 0.0f) || newRegion == nullptr || ! newRegion->isUsable()
        || ! (newRegion->sampleRate > 0.0f) || ! (newRegion->baseFrequency > 0.0f))
    {
        // Refusing a note also silences whatever this voice was playing; the other fields keep
        // their old values.
        active = false;
        releasing = false;
        return;
    }

    sampleRate = newSampleRate;
    pitchBend = newPitchBend;
    modWheel = newModWheel;
    note = newNote;
    keyPitch = newKeyPitch;
    velocity = std::clamp (newVelocity, 0.0f, 1.0f);
    controls = newControls;
    region = newRegion;
    rng = seed;

    combPrev = 0.0f;
    resonator.s1 = 0.0f;
    resonator.s2 = 0.0f;
    position = 0.0; // every call starts at the onset of the recording, not inside the loop
    // The comb feeds back on itself, so leftovers here would ring into the new note.
    delayLine.fill (0.0f);
    writeIndex = 0;

    const double rate = static_cast<double> (region->sampleRate);
    const double lastIndex = static_cast<double> (region->length - 1);
    const double a = rate * static_cast<double> (region->loopStart);
    const double b = rate * static_cast<double> (region->loopEnd);
    // The bounds are held inside the recording and at least one sample apart, so the loop always
    // has a positive length.
    loopStart = a < 0.0 ? 0.0 : std::min (a, lastIndex - 1.0);
    loopEnd = b < loopStart + 1.0 ? loopStart + 1.0 : std::min (b, lastIndex);
    // 30 ms hides the seam; short loops get 40 % so the steady part is not all fade.
    crossfade = std::min ((loopEnd - loopStart) * 0.4, rate * 0.03);

    phraseTime = 0.0f;
    nextBreath = controls.breath >= minimumBreath ? breathInterval (controls.breath, rng) : 0.0f;

    gate = 1.0f;
    envelope = 0.0f;
    active = true;
    releasing = false;
    vibratoPhase = 0.0f;
    meanSquare = 0.25f;
    dcX1 = 0.0f;
    dcY1 = 0.0f;
    inX1 = 0.0f;
    inY1 = 0.0f;
    follower = 0.0f;
    subPhase = 0.0f;
    controlCountdown = 0;

    // Needs the rates, controls, region and seed set above, and yields the delay target copied
    // next, so the comb starts in tune instead of gliding from the last note's pitch.
    updateControl();
    delay = delayTarget;
}

void SampleVoice::updateControl() noexcept
{
    const float dt = static_cast<float> (controlInterval) / sampleRate;

    phraseTime += dt;

    // A breath rewinds only the recording; the envelope and the comb's ringing carry on.
    if (scheduleRecordingBreath (phraseTime, nextBreath, releasing, controls.breath, rng))
        position = 0.0;

    // The last 18 % of a phrase is the pig drawing breath.
    gateTarget = breathGateTarget (nextBreath, phraseTime, releasing);
    gateCoef = breathGateCoefficientFor (sampleRate);

    vibratoPhase += recordingVibratoRate * dt;
    if (vibratoPhase >= 1.0f)
        vibratoPhase -= 1.0f;
    const float f0 = pitchToFrequency (recordingPitch (keyPitch, pitchBend, modWheel, vibratoPhase));

    subStep = f0 / sampleRate;

    followerAttack = smoothingCoefficient (followerAttackTime, sampleRate);
    followerRelease = smoothingCoefficient (followerReleaseTime, sampleRate);

    const float period = sampleRate / f0;
    delayTarget = combDelayFor (period);
    // At 48 kHz, 100 Hz gives a period of 480 samples and a feedback of about 0.983. Above roughly
    // 110 Hz the 0.985 cap takes over.
    feedback = combFeedbackFor (period, sampleRate);

    // Speed follows the key alone: bend and vibrato move the comb, sawtooth and resonance but not
    // the recording. A key an octave above the base pitch asks for 2 and gets 1.8.
    const float speed = ageSpeedFor (controls.age) * speedRatioFor (keyPitch, region->baseFrequency);
    step = static_cast<double> (region->sampleRate) * static_cast<double> (speed) / static_cast<double> (sampleRate);

    resonator.set (nasalFrequencyFor (throatScale (controls.age, note), f0), recordedNasalDamping, sampleRate);
    resonatorGain = recordedNasalGainPerSnout * controls.snout;

    attackStep = attackStepFor (controls.spike, sampleRate);
    subLevel = subLevelFor (note);

    releaseFactor = releaseFactorFor (controls.release, sampleRate);
    meanSquareCoef = smoothingCoefficient (recordingLoudnessTime, sampleRate);

    drive = recordingDriveFor (controls.rough, velocity, controls.spike);
    // Dividing by this later maps a saturator input of 1 back to 1 at whatever drive.
    driveCeiling = ::tanhf (drive);
    outputGain = outputGainFor (velocity);
}

float SampleVoice::read (double p) const noexcept
{
    return readRecordingAt (region->data, region->length, p);
}

float SampleVoice::nextSample() noexcept
{
    if (! active)
        return 0.0f;

    // Reloaded after each update and firing when it reads 1, so updates fall exactly
    // controlInterval samples apart.
    if (controlCountdown-- <= 1)
    {
        updateControl();
        controlCountdown = controlInterval;
    }

    float s = read (position);

    if (crossfade > 0.0 && position >= loopEnd - crossfade)
        s = crossfadeIntoLoop (s, region->data, region->length, position, loopStart, loopEnd, crossfade);

    position += step;
    // With a loop of 1000 to 3000 and a crossfade of 800, position 3000.5 becomes 1800.5, just
    // where the fade had been reading.
    if (position >= loopEnd)
        position = wrapIntoLoop (position, loopStart, loopEnd, crossfade);

    delay += (delayTarget - delay) * combDelayGlide;
    // Adding the line's length keeps this positive, so the cast rounds down: write index 10 and
    // delay 479.75 give 15914.25, read as slot 15914 with a quarter of the next.
    const float r = static_cast<float> (writeIndex) - delay + static_cast<float> (delayLineSize);
    const auto j = static_cast<int32_t> (r);
    const float f = r - static_cast<float> (j);
    const float c = (1.0f - f) * delayLine[static_cast<size_t> (j & delayMask)]
                  + f * delayLine[static_cast<size_t> ((j + 1) & delayMask)];

    // The one-zero low-pass in the loop damps high partials faster, as in a plucked string.
    const float lp = combLowPassNow * c + combLowPassBefore * combPrev;
    combPrev = c;

    // Any constant offset is removed before the loop, where a feedback of 0.985 would build it up
    // about 67 times.
    inY1 = recordingDcPole * inY1 + (s - inX1);
    inX1 = s;

    delayLine[static_cast<size_t> (writeIndex)] = lp * feedback + inY1;
    writeIndex = (writeIndex + 1) & delayMask;

    const float t = std::clamp (controls.tune, 0.0f, 1.0f);

    const float level = std::fabs (s);
    follower += (level - follower) * (level > follower ? followerAttack : followerRelease);

    subPhase += subStep;
    if (subPhase >= 1.0f)
        subPhase -= 1.0f;
    const float theta = twoPi * subPhase;
    float saw = 0.0f;
    // Partials that would alias are left out rather than computed.
    for (int32_t n = 1; n <= sawPartials && static_cast<float> (n) * subStep < highestCyclesPerSample; ++n)
        saw += ::sinf (static_cast<float> (n) * theta) / static_cast<float> (n);

    // (1 - feedback) undoes the comb's resonant gain of 1 / (1 - feedback).
    const float m = s * (1.0f - t) + combMakeUp * (1.0f - feedback) * lp * t + t * follower * saw * sawLevel * subLevel;

    const float y = resonator.bandpass (m) * recordedNasalDamping * resonatorGain + m;

    const float loudness = loudnessFactor (meanSquare, y, meanSquareCoef);

    const float w = ::tanhf (loudness * y * drive) / driveCeiling;

    // The sample in progress is still finished; silence starts with the next call and lasts until
    // a new start.
    if (! stepEnvelope (envelope, releasing, attackStep, releaseFactor))
        active = false;

    gate += (gateTarget - gate) * gateCoef;

    const float out = gate * (w * envelope) * outputGain;
    return blockDc (dcX1, dcY1, out);
}

} // namespace pig
