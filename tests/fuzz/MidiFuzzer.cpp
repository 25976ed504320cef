// libFuzzer entry for the MIDI path into processBlock. The input becomes a few blocks of random
// size, each with random MIDI bytes handed over either as a plug-in host does (raw events of any
// length: truncated and oversized messages, SysEx, stray data bytes) or as the standalone's device
// input reassembles a byte stream (running status, realtime bytes inside messages, SysEx spread
// over blocks, tuning messages among it); between blocks parameters move and the device may change
// rate and block size. RPN 6 in the bytes switches MPE zones on, so member channels' bends and
// pressure are fuzzed too.
// Checked as the stress tests check a storm: every sample finite, normal and within full scale, no
// allocation inside processBlock, every voice free after all-notes-off and the release, and
// silence once the tail has passed.
#include "engine/MidiStorm.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{
const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
constexpr int largestBlock = 8192;
// Beyond this much audio an input only repeats itself, and each run gets slower.
constexpr int samplesPerInput = 16384;
constexpr int largestMidiBytesPerBlock = 96;
// Long releases are the voice tests' business; a short one keeps every run quick.
constexpr float finalRelease = 0.1f;
constexpr float silence = 1.0e-4f; // -80 dB

struct FuzzWorld
{
    // The parameter state's timer wants a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    // Built once: constructing a processor decodes both recordings, far too slow per input.
    BorstenharfeProcessor processor;
    juce::MidiDataConcatenator deviceInput { 256 };
};

FuzzWorld* world = nullptr;

// Receives the messages the device input reassembles, at one position in the block.
struct BlockEvents
{
    void handleIncomingMidiMessage (void*, const juce::MidiMessage& message) { events.addEvent (message, position); }
    void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}

    juce::MidiBuffer& events;
    int position;
};

// Pitch wheel, modulation wheel, pedals and the RPN chosen back to rest on every channel (the MPE
// zones are switched off beside them), so that an input does not inherit the last one's
// controllers and a finding replays alone.
juce::MidiBuffer controllersAtRest()
{
    juce::MidiBuffer events;
    for (int channel = 1; channel <= 16; ++channel)
    {
        events.addEvent (juce::MidiMessage::pitchWheel (channel, 8192), 0);
        events.addEvent (juce::MidiMessage::channelPressureChange (channel, 0), 0);
        for (const int controller : { 1, 64, 66, 67 })
            events.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 0), 0);
        for (const int controller : { 101, 100 })
            events.addEvent (juce::MidiMessage::controllerEvent (channel, controller, 127), 0);
    }
    return events;
}

void addMidi (FuzzedDataProvider& input, juce::MidiBuffer& events, int blockSize)
{
    const auto bytes = input.ConsumeBytes<juce::uint8> (input.ConsumeIntegralInRange (0, largestMidiBytesPerBlock));
    const bool asDeviceInput = input.ConsumeBool();

    for (size_t at = 0; at < bytes.size();)
    {
        const auto length = input.ConsumeIntegralInRange<size_t> (1, bytes.size() - at);
        const int position = input.ConsumeIntegralInRange (0, blockSize - 1);
        if (asDeviceInput)
        {
            BlockEvents receiver { events, position };
            world->deviceInput.pushMidiData (bytes.data() + at, static_cast<int> (length), 0.0, static_cast<void*> (nullptr), receiver);
        }
        else
        {
            events.addEvent (bytes.data() + at, static_cast<int> (length), position);
        }
        at += length;
    }
}

// One byte per parameter value leaves more of a short input for MIDI.
float parameterValue (FuzzedDataProvider& input)
{
    return input.ConsumeIntegral<juce::uint8>() / 255.0f;
}

[[noreturn]] void report (const std::string& fault)
{
    std::fprintf (stderr, "midi fault: %s\n", fault.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    world = new FuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace testing_support;
    FuzzedDataProvider input (data, size);
    auto& processor = world->processor;

    double sampleRate = input.PickValueInArray (sampleRates);
    const int channels = input.ConsumeBool() ? 2 : 1;
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (parameterValue (input));

    processor.setMpeLayout ({});
    processor.prepareToPlay (sampleRate, 512);
    processor.getTuning().backToEqualTemperament(); // what the last input's tuning messages retuned
    world->deviceInput.reset();
    MidiStorm storm (processor, 1, channels, 1);
    storm.playBlock (controllersAtRest());

    juce::MidiBuffer events;
    for (int rendered = 0; rendered < samplesPerInput && input.remaining_bytes() > 0;)
    {
        const int step = input.ConsumeIntegralInRange (0, 15);
        if (step == 0)
        {
            auto* p = processor.getParameters()[input.ConsumeIntegralInRange (0, processor.getParameters().size() - 1)];
            p->setValueNotifyingHost (parameterValue (input));
            continue;
        }
        if (step == 1)
        {
            // A device change while notes sound.
            sampleRate = input.PickValueInArray (sampleRates);
            processor.prepareToPlay (sampleRate, input.ConsumeIntegralInRange (1, largestBlock));
            continue;
        }

        const int blockSize = input.ConsumeBool() ? input.ConsumeIntegralInRange (1, 64) : input.ConsumeIntegralInRange (1, largestBlock);
        events.clear();
        addMidi (input, events, blockSize);
        storm.setBlockSize (channels, blockSize);
        storm.playBlock (events);
        rendered += blockSize;
    }

    setValue (processor, "release", finalRelease);
    storm.releaseAll();
    const bool voicesFree = storm.renderUntilVoicesFree (static_cast<int> (2.0 * sampleRate));
    const float tailPeak = storm.renderUntilSilent (silence, static_cast<int> (processor.getTailLengthSeconds() * sampleRate), sampleRate);

    std::ostringstream faults;
    if (storm.faults.any())
        faults << storm.faults << "; ";
    if (! voicesFree)
        faults << storm.busyVoices() << " voices still busy after all-notes-off and the release; ";
    if (! (tailPeak < silence))
        faults << "peak " << tailPeak << " after the tail; ";
    if (faults.tellp() > 0)
        report (faults.str());
    return 0;
}
