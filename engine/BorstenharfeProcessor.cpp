/*
 * Ties the parameters, recordings, tuning and MPE zones to one synthesiser and runs them block by
 * block. The constructor fetches the parameters' atomics, loads the recordings and adds the
 * voices, which all point at the same sharedControls. processBlock refreshes those controls,
 * filters the MIDI, adds the on-screen keyboard's notes, takes any pending MPE zones and renders,
 * then passes the mix through the stall and gain.
 */
#include "engine/BorstenharfeProcessor.h"

#include "engine/JuceVersion.h"
#include "engine/ParameterIDs.h"
#include "engine/RecordingBank.h"
#include "voices/PigSynthVoice.h"

#include <BinaryData.h>

namespace
{
constexpr int numVoices = 32;
} // namespace

BorstenharfeProcessor::BorstenharfeProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, stateType(), createLayout())
{
    // Under JUCE 8 this corrects the atomics fetched below, so the first block already reads the
    // settled values.
    juceVersion::settleParameters (parameterState);
    // These pointers stay valid as long as parameterState lives and spare the audio thread a
    // lookup by ID.
    callParam = parameterState.getRawParameterValue (pig::ids::call);
    spikeParam = parameterState.getRawParameterValue (pig::ids::spike);
    ageParam = parameterState.getRawParameterValue (pig::ids::age);
    roughParam = parameterState.getRawParameterValue (pig::ids::rough);
    snoutParam = parameterState.getRawParameterValue (pig::ids::snout);
    breathParam = parameterState.getRawParameterValue (pig::ids::breath);
    releaseParam = parameterState.getRawParameterValue (pig::ids::release);
    stallParam = parameterState.getRawParameterValue (pig::ids::stall);
    gainParam = parameterState.getRawParameterValue (pig::ids::gain);
    sourceParam = parameterState.getRawParameterValue (pig::ids::source);
    tuneParam = parameterState.getRawParameterValue (pig::ids::tune);

    loadSamples();

    // All voices share the address of one sharedControls, so a single write per block reaches all
    // 32.
    for (int i = 0; i < numVoices; ++i)
        synthesiser.addVoice (new PigSynthVoice (&sharedControls));

    synthesiser.addSound (new PigSound());
    synthesiser.setNoteStealingEnabled (true);
    sharedControls.tuning = &liveTuning.keys();
    synthesiser.setTuning (&liveTuning);
    synthesiser.prepareVoices (sharedControls);
}

BorstenharfeProcessor::~BorstenharfeProcessor() = default;

void BorstenharfeProcessor::prepareToPlay (double sampleRate, int)
{
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
    stallAndGain.prepare (sampleRate, gainParam->load());
    // Forgets held keys without sending note-offs.
    keyboardState.reset();
    updateParameters();
}

void BorstenharfeProcessor::loadSamples()
{
    pig::loadRecordingBank (BinaryData::piggrunt_ogg, static_cast<size_t> (BinaryData::piggrunt_oggSize),
                            BinaryData::pigletsqueal_flac, static_cast<size_t> (BinaryData::pigletsqueal_flacSize),
                            gruntBuffer, squealBuffer, sharedControls);
}

void BorstenharfeProcessor::setVoiceEngine (pig::VoiceEngine engine)
{
    // JUCE's wrappers hold this lock around processBlock, so the engine cannot change in the
    // middle of a block.
    const juce::ScopedLock lock (getCallbackLock());
    synthesiser.setVoiceEngine (engine);
}

void BorstenharfeProcessor::releaseResources() {}

void BorstenharfeProcessor::updateParameters()
{
    auto& controls = sharedControls.controls;
    // A choice parameter's atomic holds its index as a float: 2.0 becomes 2, "Oink". The clamp
    // keeps the index within the four calls.
    controls.call = juce::jlimit (0, 3, static_cast<int> (callParam->load()));
    controls.spike = spikeParam->load();
    controls.age = ageParam->load();
    controls.rough = roughParam->load();
    controls.snout = snoutParam->load();
    controls.breath = breathParam->load();
    controls.release = releaseParam->load();
    controls.tune = tuneParam->load();

    // The index is 0 or 1, so 0.5 separates "Synthese" from "Echte Schweine".
    sharedControls.useRecordings = sourceParam->load() > 0.5f;

    stallAndGain.set (stallParam->load(), gainParam->load());
}

void BorstenharfeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& incomingMidi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // The host's buffer may hold old samples, and a JUCE synthesiser adds to what is there.
    buffer.clear();
    updateParameters();
    liveTuning.beginBlock();

    static_assert (ChannelMessageFilter::cueSize == pig::LiveTuning::cueSize);
    // The result is either incomingMidi or the filter's own buffer, so everything up to the render
    // must use midi.
    auto& midi = channelMessages.playable (incomingMidi, [this] (const juce::uint8* data, int size, juce::uint8 (&cue)[ChannelMessageFilter::cueSize]) noexcept
                                           { return liveTuning.cue (data, size, cue); });
    // The last argument merges the on-screen keyboard's notes into midi. It runs after the filter
    // so that it meets no long events.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    // Kept until after the render: played() clears only this request, so one that arrives during
    // the block waits for the next.
    const auto mpeRequest = mpeHandover.pendingRequest();
    if (mpeRequest)
        synthesiser.setMpeLayout (MpeLayout::unpacked (*mpeRequest));

    // The block's modulation wheel, for every note outside the MPE zones (all of them without MPE):
    // the last controller 1 of the block wins. In a zone the wheel is the notes' own (the synthesiser).
    const auto& zones = synthesiser.getMpeLayout();
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        // Controller values run from 0 to 127, so 64 gives about 0.504.
        if (message.isControllerOfType (1) && zones.zoneOf (message.getChannel()) == nullptr)
            sharedControls.modWheel = static_cast<float> (message.getControllerValue()) / 127.0f;
    }

    synthesiser.renderNextBlock (buffer, midi, 0, numSamples);
    // The zones are read again because RPN messages in this block may have changed them.
    mpeHandover.played (synthesiser.getMpeLayout(), mpeRequest);

    stallAndGain.process (buffer, synthesiser.isRenderingInBank());

    incomingMidi.clear();
}

const juce::String BorstenharfeProcessor::getName() const { return "Borstenharfe"; }
// A fixed figure whatever the knobs say; the release alone can reach 2 seconds.
double BorstenharfeProcessor::getTailLengthSeconds() const { return 3.0; }
bool BorstenharfeProcessor::acceptsMidi() const { return true; }
bool BorstenharfeProcessor::producesMidi() const { return false; }
bool BorstenharfeProcessor::isMidiEffect() const { return false; }
bool BorstenharfeProcessor::hasEditor() const { return true; }
int BorstenharfeProcessor::getNumPrograms() { return 1; }
int BorstenharfeProcessor::getCurrentProgram() { return 0; }
void BorstenharfeProcessor::setCurrentProgram (int) {}
const juce::String BorstenharfeProcessor::getProgramName (int) { return {}; }
void BorstenharfeProcessor::changeProgramName (int, const juce::String&) {}

bool BorstenharfeProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The JUCE wrapper that calls this owns the processor and deletes it.
    return new BorstenharfeProcessor();
}
