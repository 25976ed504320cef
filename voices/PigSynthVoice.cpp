/*
 * Plays one note at a time, with either a synthetic or a recorded call, chosen when the note
 * starts. Without a bank the voice renders its own generator and adds it to the output. With one,
 * startNote prepares the generator and passes it to a lane, and later bends, pressure, modulation
 * and releases are written both to the voice and to that lane. A lane of -1 means that the voice
 * holds none. The synthesiser may reuse the voice once its current note is cleared.
 */
#include "voices/PigSynthVoice.h"

#include "voices/exact/CallShape.h"

#include <cmath>

namespace
{
// 0 grunt, 1 oink, 2 squeal: the call chosen, or by key.
int regionIndexFor (const pig::SharedControls& shared, int note) noexcept
{
    return pig::callForKey (shared.controls.call, note) - pig::grunt;
}

const pig::SampleRegion& regionFor (const pig::SharedControls& shared, int index) noexcept
{
    return index == 0 ? shared.grunt : (index == 1 ? shared.oink : shared.squeal);
}
} // namespace

// The controls are kept by pointer and read at note starts and while rendering, so they must not
// be null and must outlive the voice.
PigSynthVoice::PigSynthVoice (const pig::SharedControls* sharedControls)
    : shared (sharedControls)
{
}

void PigSynthVoice::joinBank (pig::VoiceBank* newBank) noexcept
{
    bank = newBank;
    // A lane number holds only for the bank that gave it.
    lane = -1;
}

void PigSynthVoice::leaveLane() noexcept
{
    if (bank != nullptr && lane >= 0)
        bank->silence (lane);
    lane = -1;
}

// For a lane that has finished by itself: nothing is left to silence, so the voice only forgets
// the lane and gives up its note.
void PigSynthVoice::laneEnded()
{
    lane = -1;
    synth.active = false;
    sampled.active = false;
    clearCurrentNote();
}

bool PigSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<PigSound*> (sound) != nullptr;
}

float PigSynthVoice::pitchWheelToSemitones (int wheelValue) noexcept
{
    // 0 gives -2 semitones, 12288 gives +1, and 16383 just under +2.
    return static_cast<float> (wheelValue - 8192) / 8192.0f * 2.0f;
}

uint32_t PigSynthVoice::seedFor (uint32_t counter, int note) noexcept
{
    // The product wraps at 32 bits. Counter 1 and note 60 give 0x9E3779B1 + 61 = 0x9E3779EE; the
    // counter makes a repeated key get another seed. A sum that wraps to 0 is replaced, so the
    // seed is never 0.
    const uint32_t seed = counter * 0x9E3779B1u + static_cast<uint32_t> (note) + 1u;
    return seed == 0 ? 0x9E3779B9u : seed;
}

void PigSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    // One missing recording sends all calls to the synthetic generator. The choice holds until the
    // next note, even if the controls change meanwhile.
    useSample = shared->useRecordings && shared->grunt.isUsable() && shared->oink.isUsable() && shared->squeal.isUsable();
    cutPreviousCall();
    ++noteCounter;

    // A host may announce a rate of 0 (device gone): play at the last real rate, and not at all
    // before there has been one, rather than divide by zero.
    const float rate = lastPositiveRate;
    // Written this way round, the test also turns away a rate that is not a number. The previous
    // call is already cut by then, and clearing the note frees the voice.
    if (! (rate > 0.0f))
    {
        clearCurrentNote();
        return;
    }

    // The order matters: pressure and bend depend on the channel, and the lane takes over a
    // generator already started and pan gains already set.
    takeChannel (currentPitchWheelPosition);
    startPressure (rate);
    const int region = regionIndexFor (*shared, midiNoteNumber);
    startGenerator (midiNoteNumber, velocity, region, rate);
    panByKey (midiNoteNumber);
    if (bank != nullptr)
        handToLane (region);
}

void PigSynthVoice::cutPreviousCall() noexcept
{
    // Both generators stop, since the previous note may have used the other one.
    synth.active = false;
    sampled.active = false;
    leaveLane();
}

void PigSynthVoice::takeChannel (int pitchWheelPosition) noexcept
{
    // The synthesiser has just given the voice its channel; it keeps no getter for it.
    channel = 0;
    // The search ends at the first match. If none matches, the channel stays 0, which belongs to
    // no zone, and the note plays as on a plain channel.
    for (int c = 1; c <= 16 && channel == 0; ++c)
        channel = isPlayingChannel (c) ? c : 0;
    ownWheel = pitchWheelPosition;
    // Outside the zones -1 marks that the note has no modulation of its own, and handToLane then
    // sends none to the lane.
    ownModulation = isInZone() ? mpe->modulationOf (channel) : -1.0f;
}

bool PigSynthVoice::isInZone() const noexcept
{
    return mpe != nullptr && mpe->isInZone (channel);
}

// A note on a member channel starts at the pressure its channel sent before it, else at full loudness.
void PigSynthVoice::startPressure (float rate) noexcept
{
    const int waiting = isInZone() && mpe->isMemberChannel (channel) ? mpe->getWaitingPressure (channel) : -1;
    // Gain and target start equal, so the note begins at that loudness instead of gliding to it.
    pressure.gain = pressure.target = waiting >= 0 ? pig::pressureGainFor (waiting) : 1.0f;
    pressureCoefficient = pig::pressureCoefficientFor (rate);
}

void PigSynthVoice::startGenerator (int note, float velocity, int region, float rate) noexcept
{
    const uint32_t seed = seedFor (noteCounter, note);
    const float bend = isInZone() ? mpe->bendOf (channel, ownWheel) : pitchWheelToSemitones (ownWheel);
    const float modWheel = getModulation();
    // What the key sounds; what is chosen by key (call, region, pan) stays with the key number.
    const float keyPitch = shared->tuning != nullptr ? shared->tuning->pitchOf (note) : static_cast<float> (note);

    if (useSample)
        sampled.start (shared->controls, modWheel, &regionFor (*shared, region), note, velocity, bend, rate, seed, keyPitch);
    else
        synth.start (shared->controls, modWheel, note, velocity, bend, rate, seed, keyPitch);
}

// Constant-power pan by key: low keys lean left, high keys right.
void PigSynthVoice::panByKey (int note) noexcept
{
    // Key 60 gives x = 0 and an angle of pi/4, so both sides get exactly panLevel. Key 108 gives x
    // = 1 and about 0.69 and 1.23 times panLevel. Keys below 12 take the fixed angle, which is
    // pi/4 * 0.65, the formula's value at x = -1. The squares of the two gains add up to the same
    // sum at every key.
    const float x = static_cast<float> (note - 60) / 48.0f;
    const float theta = x < -1.0f ? 0.5105088f
                                  : juce::MathConstants<float>::pi / 4.0f * (1.0f + 0.35f * std::min (x, 1.0f));
    gainLeft = pig::panLevel * juce::MathConstants<float>::sqrt2 * ::cosf (theta);
    gainRight = pig::panLevel * juce::MathConstants<float>::sqrt2 * ::sinf (theta);
}

// The call just started goes on in the lane the bank picks; the voice's previous lane is silent by now.
void PigSynthVoice::handToLane (int region) noexcept
{
    lane = bank->pickLane (useSample);
    // A bank has a lane for every voice.
    jassert (lane >= 0);
    // In a build without assertions the note is given up here, since a voice in a bank renders
    // nothing itself and would stay busy in silence.
    if (lane < 0)
    {
        clearCurrentNote();
        return;
    }
    if (useSample)
        bank->startSample (lane, sampled, region, gainLeft, gainRight);
    else
        bank->startSynthetic (lane, synth, gainLeft, gainRight);
    // These follow the start because they adjust the call now in the lane.
    if (pressure.isShaping())
        bank->startPressure (lane, pressure.gain);
    if (ownModulation >= 0.0f)
        bank->modulate (lane, ownModulation);
}

void PigSynthVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        // Both generators are marked, whichever is playing. The note stays current through its
        // tail, until render sees the generator end or laneEnded is called.
        synth.releasing = true;
        sampled.releasing = true;
        if (bank != nullptr && lane >= 0)
            bank->release (lane);
        return;
    }

    // Without a tail the sound stops at once, and the voice must be free when this returns.
    synth.active = false;
    sampled.active = false;
    leaveLane();
    clearCurrentNote();
}

void PigSynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    // This reads the wheel as 2 semitones whatever the zone; bendTo takes a bend already worked
    // out for the zone.
    setBend (pitchWheelToSemitones (newPitchWheelValue));
}

void PigSynthVoice::setBend (float semitones) noexcept
{
    // The lane plays from what it was handed at the start, so a change has to reach it as well as
    // the voice's generators.
    synth.pitchBend = semitones;
    sampled.pitchBend = semitones;
    if (bank != nullptr && lane >= 0)
        bank->setPitchBend (lane, semitones);
}

void PigSynthVoice::bendTo (int wheel, float semitones) noexcept
{
    // The raw wheel is kept beside the bend because MpeZones::bendOf needs it to work out the
    // note's bend.
    ownWheel = wheel;
    setBend (semitones);
}

void PigSynthVoice::modulateTo (float wheel) noexcept
{
    ownModulation = wheel;
    if (bank != nullptr && lane >= 0)
        bank->modulate (lane, wheel);
}

void PigSynthVoice::pressTo (float gain) noexcept
{
    // Only the target moves; render brings the gain towards it sample by sample.
    pressure.target = gain;
    if (bank != nullptr && lane >= 0)
        bank->pressTo (lane, gain);
}

void PigSynthVoice::retune (float keyPitch) noexcept
{
    // Only the pitch changes; the call, region and pan chosen from the key at the start stay.
    synth.keyPitch = keyPitch;
    sampled.keyPitch = keyPitch;
    if (bank != nullptr && lane >= 0)
        bank->retune (lane, keyPitch);
}

void PigSynthVoice::controllerMoved (int, int) {}

template <typename Generator>
void PigSynthVoice::render (Generator& generator, juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! generator.active)
        return;

    // Controls and modulation are taken once per call, so a change during a block is heard from
    // the next one.
    generator.controls = shared->controls;
    generator.modWheel = getModulation();

    const int numChannels = outputBuffer.getNumChannels();
    if (numChannels == 0)
        return;

    float* left = outputBuffer.getWritePointer (0);
    float* right = numChannels >= 2 ? outputBuffer.getWritePointer (1) : nullptr;

    const bool pressed = pressure.isShaping();
    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        float s = generator.nextSample();
        if (pressed)
            s *= pressure.next (pressureCoefficient);

        if (right != nullptr)
        {
            left[i] += gainLeft * s;
            right[i] += gainRight * s;
        }
        else
        {
            // A single channel gets panLevel, the gain each side has at key 60.
            left[i] += pig::panLevel * s;
        }

        // The generator ends itself within nextSample. Its last sample is already mixed in, and
        // the rest of the block stays untouched.
        if (! generator.active)
        {
            clearCurrentNote();
            return;
        }
    }
}

void PigSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    // A voice in a bank is rendered with all the others by the bank.
    if (bank != nullptr)
        return;

    if (useSample)
        render (sampled, outputBuffer, startSample, numSamples);
    else
        render (synth, outputBuffer, startSample, numSamples);
}

void PigSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    // A rate of 0 reaches the base class only; the generators and startNote keep the last positive
    // one.
    if (newRate > 0.0)
    {
        lastPositiveRate = static_cast<float> (newRate);
        synth.sampleRate = static_cast<float> (newRate);
        sampled.sampleRate = static_cast<float> (newRate);
    }
}
