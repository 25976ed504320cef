#pragma once

#include "voices/SampleVoice.h"
#include "voices/Voice.h"
#include "voices/VoiceData.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Accepts every note on every channel: all keys are pigs.
class PigSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// One synthesiser voice carrying both pig generators; "source" picks one per note.
class PigSynthVoice : public juce::SynthesiserVoice
{
public:
    explicit PigSynthVoice (const pig::SharedControls* sharedControls);

    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Read-only views of the current note, for tests and tools.
    bool isUsingSample() const noexcept { return useSample; }
    float getGainLeft() const noexcept { return gainLeft; }
    float getGainRight() const noexcept { return gainRight; }
    const pig::Voice& getSynth() const noexcept { return synth; }
    const pig::SampleVoice& getSampled() const noexcept { return sampled; }

    static float pitchWheelToSemitones (int wheelValue) noexcept;
    static uint32_t seedFor (uint32_t noteCounter, int note) noexcept;

private:
    template <typename Generator>
    void render (Generator& generator, juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    const pig::SharedControls* shared;
    pig::Voice synth;
    pig::SampleVoice sampled;
    bool useSample = false;
    uint32_t noteCounter = 0;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    float lastPositiveRate = 0.0f;
};
