#include "engine/BorstenharfeProcessor.h"

#include "engine/ParameterIDs.h"
#include "engine/RecordingBank.h"
#include "engine/stall/OutputStage.h"
#include "voices/PigSynthVoice.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int numVoices = 32;

float gainFactor (float decibels) noexcept
{
    return juce::Decibels::decibelsToGain (decibels);
}

// Tolerant float comparison: non-finite values match only themselves, otherwise within the
// smallest normal float or one epsilon of the larger magnitude.
bool nearlyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const float difference = std::abs (a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace

BorstenharfeProcessor::BorstenharfeProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterState (*this, nullptr, juce::Identifier ("BORSTENHARFE"), createLayout())
{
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
    reverb.setSampleRate (sampleRate);
    reverb.reset();
    fastReverb.setSampleRate (sampleRate);
    fastReverb.reset();
    gainSmoother.reset (sampleRate, 0.02);
    lastStall = -1.0f;
    gainSmoother.setCurrentAndTargetValue (gainFactor (gainParam->load()));
    keyboardState.reset();
    stallSleep.prepare (sampleRate);
    updateParameters();
    hostValueAnnouncer.announce();
}

void BorstenharfeProcessor::loadSamples()
{
    pig::loadRecordingBank (BinaryData::piggrunt_ogg, static_cast<size_t> (BinaryData::piggrunt_oggSize),
                            BinaryData::pigletsqueal_flac, static_cast<size_t> (BinaryData::pigletsqueal_flacSize),
                            gruntBuffer, squealBuffer, sharedControls);
}

void BorstenharfeProcessor::setVoiceEngine (pig::VoiceEngine engine)
{
    const juce::ScopedLock lock (getCallbackLock());
    synthesiser.setVoiceEngine (engine);
}

void BorstenharfeProcessor::releaseResources() {}

void BorstenharfeProcessor::updateParameters()
{
    auto& controls = sharedControls.controls;
    controls.call = juce::jlimit (0, 3, static_cast<int> (callParam->load()));
    controls.spike = spikeParam->load();
    controls.age = ageParam->load();
    controls.rough = roughParam->load();
    controls.snout = snoutParam->load();
    controls.breath = breathParam->load();
    controls.release = releaseParam->load();
    controls.tune = tuneParam->load();

    sharedControls.useRecordings = sourceParam->load() > 0.5f;

    const float stall = stallParam->load();
    if (! nearlyEqual (lastStall, stall))
    {
        lastStall = stall;
        const auto room = StallReverb::roomFor (stall);
        reverb.setParameters (room);
        fastReverb.setParameters (room);
        stallSleep.retuned();
    }

    gainSmoother.setTargetValue (gainFactor (gainParam->load()));
}

void BorstenharfeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& incomingMidi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    buffer.clear();
    updateParameters();
    liveTuning.beginBlock();

    static_assert (ChannelMessageFilter::cueSize == pig::LiveTuning::cueSize);
    auto& midi = channelMessages.playable (incomingMidi, [this] (const juce::uint8* data, int size, juce::uint8 (&cue)[ChannelMessageFilter::cueSize]) noexcept
                                           { return liveTuning.cue (data, size, cue); });
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        if (message.isControllerOfType (1))
            sharedControls.modWheel = static_cast<float> (message.getControllerValue()) / 127.0f;
    }

    const auto mpeRequest = mpeHandover.pendingRequest();
    if (mpeRequest)
        synthesiser.setMpeLayout (MpeLayout::unpacked (*mpeRequest));
    synthesiser.renderNextBlock (buffer, midi, 0, numSamples);
    mpeHandover.played (synthesiser.getMpeLayout(), mpeRequest);

    if (synthesiser.isRenderingInBank())
        applyStallAndGainInBank (buffer);
    else
        applyStallAndGain (buffer);

    incomingMidi.clear();
}

void BorstenharfeProcessor::applyStallAndGain (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numChannels >= 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (numChannels == 1)
        reverb.processMono (buffer.getWritePointer (0), numSamples);

    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float g = gainSmoother.getNextValue();
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = ::tanhf (channels[c][i] * g);
    }
}

// The same stall and output stage with the bank's engine: the tanh runs along the samples, and once
// the stall has rung out it sleeps, so a block without sound costs next to nothing.
void BorstenharfeProcessor::applyStallAndGainInBank (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int voiced = std::min (numChannels, 2); // the voices and the stall use the first two
    auto* const* channels = buffer.getArrayOfWritePointers();

    const auto peak = [&] {
        float result = 0.0f;
        for (int c = 0; c < voiced; ++c)
            result = std::max (result, pig::peakOf (channels[c], numSamples));
        return result;
    };

    const bool silent = peak() == 0.0f;
    stallSleep.hear (silent, numSamples);
    if (stallSleep.isAsleep())
    {
        // tanh (0) is 0: the cleared block is already the output.
        gainSmoother.skip (numSamples);
        return;
    }

    if (numChannels >= 2)
        fastReverb.processStereo (channels[0], channels[1], numSamples);
    else if (numChannels == 1)
        fastReverb.processMono (channels[0], numSamples);

    if (silent && stallSleep.fallsAsleep (peak()))
        fastReverb.reset();

    if (! gainSmoother.isSmoothing())
    {
        pig::softClip (channels, numChannels, gainSmoother.getTargetValue(), numSamples);
        gainSmoother.skip (numSamples);
        return;
    }

    for (int start = 0; start < numSamples; start += static_cast<int> (gainRamp.size()))
    {
        const int length = std::min (static_cast<int> (gainRamp.size()), numSamples - start);
        for (int i = 0; i < length; ++i)
            gainRamp[static_cast<size_t> (i)] = gainSmoother.getNextValue();

        for (int c = 0; c < numChannels; ++c)
        {
            float* part = channels[c] + start;
            pig::softClip (&part, 1, gainRamp.data(), length);
        }
    }
}

const juce::String BorstenharfeProcessor::getName() const { return "Borstenharfe"; }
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
    return new BorstenharfeProcessor();
}
