#pragma once

#include "voices/MpeZones.h"
#include "voices/bank/VoiceBank.h"
#include "voices/exact/NotePressure.h"
#include "voices/exact/SampleVoice.h"
#include "voices/exact/Voice.h"
#include "voices/exact/VoiceData.h"
#include "voices/tuning/KeyTuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Accepts every note on every channel: all keys are pigs.
class PigSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

// One synthesiser voice carrying both pig generators; "source" picks one per note. Joined to a lane
// of a voice bank, the voice still starts every note with its own generator, so the call begins
// exactly, and then hands it to its lane, which the bank renders beside all the others.
class PigSynthVoice : public juce::SynthesiserVoice
{
public:
    explicit PigSynthVoice (const pig::SharedControls* sharedControls);

    // A null bank: the voice renders its own generator, one sample at a time. In a bank, each note
    // takes the lane the bank picks for it.
    void joinBank (pig::VoiceBank* bank) noexcept;
    // The lane of the current note while the voice is in a bank; -1 when it holds none.
    int getLane() const noexcept { return lane; }
    // Frees the voice once its lane's call has died away in the bank.
    void laneEnded();
    // The sounding note's key tuned anew (a real-time tuning message): the call follows at once.
    void retune (float keyPitch) noexcept;

    // The MPE zones its synthesiser plays by; null plays every channel as a plain MIDI channel.
    void followZones (const MpeZones* zones) noexcept { mpe = zones; }
    // The MIDI channel of the current note.
    int getChannel() const noexcept { return channel; }
    // MPE: the wheel of the note's own channel, and the bend in semitones it makes with its zone's.
    void bendTo (int ownWheel, float semitones) noexcept;
    int getOwnWheel() const noexcept { return ownWheel; }
    // MPE: the note's own modulation wheel (0..1), which it follows from now on instead of the block's.
    void modulateTo (float wheel) noexcept;
    // The modulation wheel the note follows: its own in an MPE zone, else the block's.
    float getModulation() const noexcept { return ownModulation >= 0.0f ? ownModulation : shared->modWheel; }
    // MPE: the gain the note's pressure asks for, reached smoothly.
    void pressTo (float gain) noexcept;
    const pig::NotePressure& getPressure() const noexcept { return pressure; }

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
    // The stages of startNote, in order.
    void cutPreviousCall() noexcept;
    void takeChannel (int pitchWheelPosition) noexcept;
    void startPressure (float rate) noexcept;
    void startGenerator (int note, float velocity, int region, float rate) noexcept;
    void panByKey (int note) noexcept;
    void handToLane (int region) noexcept;

    bool isInZone() const noexcept;
    // Silences the lane of the current note, if the voice holds one, and lets it go.
    void leaveLane() noexcept;
    void setBend (float semitones) noexcept;

    template <typename Generator>
    void render (Generator& generator, juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples);

    const pig::SharedControls* shared;
    pig::VoiceBank* bank = nullptr;
    int lane = -1;
    pig::Voice synth;
    pig::SampleVoice sampled;
    bool useSample = false;
    uint32_t noteCounter = 0;
    float gainLeft = 0.0f;
    float gainRight = 0.0f;
    float lastPositiveRate = 0.0f;
    const MpeZones* mpe = nullptr;
    int channel = 0;
    int ownWheel = 8192;
    pig::NotePressure pressure;
    float pressureCoefficient = 0.0f;
    float ownModulation = -1.0f; // below 0: the note follows the block's modulation wheel
};
