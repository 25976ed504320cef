#include "voices/PigSynthVoice.h"

#include <cmath>

namespace
{
const pig::SampleRegion& regionFor (const pig::SharedControls& shared, int note) noexcept
{
    switch (shared.controls.call)
    {
        case 1: return shared.grunt;
        case 2: return shared.oink;
        case 3: return shared.squeal;
        default: break;
    }

    if (note < 48)
        return shared.grunt;
    if (note < 72)
        return shared.oink;
    return shared.squeal;
}
} // namespace

PigSynthVoice::PigSynthVoice (const pig::SharedControls* sharedControls)
    : shared (sharedControls)
{
}

bool PigSynthVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<PigSound*> (sound) != nullptr;
}

float PigSynthVoice::pitchWheelToSemitones (int wheelValue) noexcept
{
    return static_cast<float> (wheelValue - 8192) / 8192.0f * 2.0f;
}

uint32_t PigSynthVoice::seedFor (uint32_t counter, int note) noexcept
{
    const uint32_t seed = counter * 0x9E3779B1u + static_cast<uint32_t> (note) + 1u;
    return seed == 0 ? 0x9E3779B9u : seed;
}

void PigSynthVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition)
{
    useSample = shared->useRecordings && shared->grunt.isUsable() && shared->oink.isUsable() && shared->squeal.isUsable();

    synth.active = false;
    sampled.active = false;
    ++noteCounter;

    const uint32_t seed = seedFor (noteCounter, midiNoteNumber);

    // A host may announce a rate of 0 (device gone): play at the last real rate, and not at all
    // before there has been one, rather than divide by zero.
    const float rate = lastPositiveRate;
    if (! (rate > 0.0f))
    {
        clearCurrentNote();
        return;
    }

    const float bend = pitchWheelToSemitones (currentPitchWheelPosition);
    const float modWheel = shared->modWheel;

    if (useSample)
        sampled.start (shared->controls, modWheel, &regionFor (*shared, midiNoteNumber), midiNoteNumber, velocity, bend, rate, seed);
    else
        synth.start (shared->controls, modWheel, midiNoteNumber, velocity, bend, rate, seed);

    // Constant-power pan by key: low keys lean left, high keys right.
    const float x = static_cast<float> (midiNoteNumber - 60) / 48.0f;
    const float theta = x < -1.0f ? 0.5105088f
                                  : juce::MathConstants<float>::pi / 4.0f * (1.0f + 0.35f * std::min (x, 1.0f));
    gainLeft = 0.42f * juce::MathConstants<float>::sqrt2 * ::cosf (theta);
    gainRight = 0.42f * juce::MathConstants<float>::sqrt2 * ::sinf (theta);
}

void PigSynthVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        synth.releasing = true;
        sampled.releasing = true;
        return;
    }

    synth.active = false;
    sampled.active = false;
    clearCurrentNote();
}

void PigSynthVoice::pitchWheelMoved (int newPitchWheelValue)
{
    const float bend = pitchWheelToSemitones (newPitchWheelValue);
    synth.pitchBend = bend;
    sampled.pitchBend = bend;
}

void PigSynthVoice::controllerMoved (int, int) {}

template <typename Generator>
void PigSynthVoice::render (Generator& generator, juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! generator.active)
        return;

    generator.controls = shared->controls;
    generator.modWheel = shared->modWheel;

    const int numChannels = outputBuffer.getNumChannels();
    if (numChannels == 0)
        return;

    float* left = outputBuffer.getWritePointer (0);
    float* right = numChannels >= 2 ? outputBuffer.getWritePointer (1) : nullptr;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const float s = generator.nextSample();

        if (right != nullptr)
        {
            left[i] += gainLeft * s;
            right[i] += gainRight * s;
        }
        else
        {
            left[i] += 0.42f * s;
        }

        if (! generator.active)
        {
            clearCurrentNote();
            return;
        }
    }
}

void PigSynthVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (useSample)
        render (sampled, outputBuffer, startSample, numSamples);
    else
        render (synth, outputBuffer, startSample, numSamples);
}

void PigSynthVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate > 0.0)
    {
        lastPositiveRate = static_cast<float> (newRate);
        synth.sampleRate = static_cast<float> (newRate);
        sampled.sampleRate = static_cast<float> (newRate);
    }
}
