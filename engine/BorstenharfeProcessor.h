#pragma once

#include "engine/ChannelMessageFilter.h"
#include "engine/MpeHandover.h"
#include "engine/StateRefusal.h"
#include "engine/stall/StallAndGain.h"
#include "engine/tuning/LoadedTuning.h"
#include "voices/PigSynthesiser.h"
#include "voices/exact/VoiceData.h"
#include "voices/tuning/LiveTuning.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <memory>
#include <optional>

// The instrument's audio engine: parameters, keyboard state, 32 pig voices, the stall reverb
// and a smoothed tanh output stage. Per block it hands the knobs and the MIDI to the voices and
// their mix to the stall and the output gain.
class BorstenharfeProcessor : public juce::AudioProcessor
{
public:
    BorstenharfeProcessor();
    ~BorstenharfeProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A state blob as every door screens it (hosts through setStateInformation, the renderer's
    // --state, the standalone's state files, the factory sounds): the document the processor would
    // load, or why it refuses the blob. Nothing else hands outside bytes to JUCE's XML parser.
    struct ScreenedState
    {
        std::unique_ptr<juce::XmlElement> document;
        std::optional<StateRefusal> refusal;
    };
    static ScreenedState screenState (const void* data, int sizeInBytes);

    // Loads a state as setStateInformation does, and says why it refused it, if it did; a refused
    // blob changes nothing.
    std::optional<StateRefusal> loadState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The pigs are computed in the SIMD voice bank unless asked for the exact voices. Changing it
    // silences the notes that sound; call it before playing.
    void setVoiceEngine (pig::VoiceEngine engine);
    pig::VoiceEngine getVoiceEngine() const noexcept { return synthesiser.getVoiceEngine(); }

    // MPE zones, none unless asked for: set on the message thread (the Options menu, the renderer, a
    // loaded state) and taken by the audio thread at its next block; RPN 6 and RPN 0 in the MIDI
    // change them too. getMpeLayout says what plays, or is about to.
    void setMpeLayout (const MpeLayout& layout) noexcept { mpeHandover.request (layout); }
    MpeLayout getMpeLayout() const noexcept { return mpeHandover.current(); }

    juce::AudioProcessorValueTreeState parameterState;
    juce::MidiKeyboardState keyboardState;

    // The scale and keyboard mapping loaded (menu, dropped file, renderer, state), and the tuning
    // messages from MIDI on top of them. Not for the audio thread.
    LoadedTuning& getTuning() noexcept { return loadedTuning; }
    const LoadedTuning& getTuning() const noexcept { return loadedTuning; }

    // Read-only views for tests and tools; the audio thread owns these.
    const pig::SharedControls& getSharedControls() const noexcept { return sharedControls; }
    const PigSynthesiser& getSynthesiser() const noexcept { return synthesiser; }
    bool isStallAsleep() const noexcept { return stallAndGain.isAsleep(); }
    const juce::Reverb& getReverb() const noexcept { return stallAndGain.getReverb(); }
    const juce::AudioBuffer<float>& getGruntBuffer() const noexcept { return gruntBuffer; }
    const juce::AudioBuffer<float>& getSquealBuffer() const noexcept { return squealBuffer; }

private:
    // The type of the parameter state's tree, and the name of a state's root element.
    static const juce::Identifier& stateType();

    void updateParameters();
    void loadSamples();

    PigSynthesiser synthesiser;
    StallAndGain stallAndGain;
    juce::AudioBuffer<float> gruntBuffer;
    juce::AudioBuffer<float> squealBuffer;
    pig::SharedControls sharedControls;
    ChannelMessageFilter channelMessages;
    pig::LiveTuning liveTuning;
    LoadedTuning loadedTuning { liveTuning };
    MpeHandover mpeHandover;

    std::atomic<float>* callParam = nullptr;
    std::atomic<float>* spikeParam = nullptr;
    std::atomic<float>* ageParam = nullptr;
    std::atomic<float>* roughParam = nullptr;
    std::atomic<float>* snoutParam = nullptr;
    std::atomic<float>* breathParam = nullptr;
    std::atomic<float>* releaseParam = nullptr;
    std::atomic<float>* stallParam = nullptr;
    std::atomic<float>* gainParam = nullptr;
    std::atomic<float>* sourceParam = nullptr;
    std::atomic<float>* tuneParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorstenharfeProcessor)
};
