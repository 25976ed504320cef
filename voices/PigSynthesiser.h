#pragma once

#include "voices/MpeZones.h"
#include "voices/PigSynthVoice.h"
#include "voices/bank/VoiceBank.h"
#include "voices/exact/VoiceData.h"
#include "voices/tuning/LiveTuning.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace pig
{
// How the pigs are computed: all together in the SIMD voice bank, or each by its exact voice.
enum class VoiceEngine
{
    fast,
    exact
};
} // namespace pig

// The processor's synthesiser. Notes, voice allocation, stealing and tail-off are juce::Synthesiser's
// own; with the fast engine every PigSynthVoice owns a lane of one voice bank, which renders all
// sounding pigs together between the synthesiser's events.
class PigSynthesiser : public juce::Synthesiser
{
public:
    PigSynthesiser();

    // Readies the voices added so far for either engine: they follow the MPE zones, room is kept for
    // the steal order, the bank takes the recordings, and with the fast engine the voices join its
    // lanes. Call once, after the voices are added and the recordings are loaded, before any audio runs.
    void prepareVoices (const pig::SharedControls& sharedControls);

    // Changing the engine silences every sounding note. The fast engine falls back to the exact
    // voices on a processor the bank's kernels cannot run on.
    void setVoiceEngine (pig::VoiceEngine engine);
    pig::VoiceEngine getVoiceEngine() const noexcept { return engine; }
    bool isRenderingInBank() const noexcept { return inBank; }

    void setCurrentPlaybackSampleRate (double newRate) override;

    // The tuning the notes play (null: equal temperament, no tuning messages). Its tuning messages
    // are played in their place among the notes: the real-time forms retune sounding notes too.
    void setTuning (pig::LiveTuning* tuning) noexcept { liveTuning = tuning; }

    // The MPE zones the notes play by: none unless set here or by RPN 6 in the MIDI. Notes on
    // channels whose part in the zones changes are let go with their release; the others follow
    // the new bend ranges.
    void setMpeLayout (const MpeLayout& layout);
    const MpeLayout& getMpeLayout() const noexcept { return mpe.getLayout(); }

    // MPE, where a zone plays (PigSynthesiserMpe.cpp): RPN 6 and RPN 0 set
    // the zones; a member channel's wheels and pressure reach the notes held on it, a master's wheels,
    // pedals and all-notes-off its whole zone. Every other channel plays as juce::Synthesiser plays it,
    // with the block's modulation wheel. A key the tuning leaves silent starts no note and takes no voice.
    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    void handlePitchWheel (int midiChannel, int wheelValue) override;
    void handleChannelPressure (int midiChannel, int channelPressureValue) override;
    void handleController (int midiChannel, int controllerNumber, int controllerValue) override;
    void handleSustainPedal (int midiChannel, bool isDown) override;
    void handleSostenutoPedal (int midiChannel, bool isDown) override;

protected:
    // Tuning messages retune the keys; every other message goes on, through the MPE zones, to juce::Synthesiser.
    void handleMidiEvent (const juce::MidiMessage&) override;
    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;

    // juce::Synthesiser's choice of voice to steal, made without its list that reallocates on
    // every steal: the oldest voice on the same note, else the oldest released one, else the
    // oldest without a key down, else the oldest other than the lowest and highest held notes.
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel, int midiNoteNumber) const override;

private:
    void joinVoices (bool join);
    void followZoneMessage (const juce::MidiMessage& message);
    void followLayout (const MpeLayout& before);
    template <typename Reached, typename Action>
    void forEachSounding (Reached&& reached, Action&& action);
    template <typename Handle>
    void forZoneOf (int midiChannel, Handle&& handle);

    std::unique_ptr<pig::VoiceBank> bank;
    mutable std::vector<juce::SynthesiserVoice*> stealOrder; // room for every voice, kept from prepareVoices
    std::vector<PigSynthVoice*> pigVoices; // the voices as pigs, from prepareVoices: MPE asks them for every message
    const pig::SharedControls* shared = nullptr;
    pig::LiveTuning* liveTuning = nullptr;
    pig::mts::Retuning retuning; // the last tuning message's keys
    pig::VoiceEngine engine = pig::VoiceEngine::fast;
    bool inBank = false;
    MpeZones mpe;
};
