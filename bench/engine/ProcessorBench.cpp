#include "engine/BorstenharfeProcessor.h"
#include "voices/PigSynthVoice.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numVoices = 32;

struct Rig
{
    // The parameter state starts a timer, which wants a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    BorstenharfeProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    Rig (pig::VoiceEngine engine, float source)
    {
        processor.setVoiceEngine (engine);
        auto* sourceParameter = processor.parameterState.getParameter ("source");
        sourceParameter->setValueNotifyingHost (sourceParameter->convertTo0to1 (source));
        processor.prepareToPlay (sampleRate, blockSize);
    }

    // spacing: samples between one note-on and the next; 0 strikes them all at once.
    void play (int firstNote, int notes, int spacing = 0)
    {
        const int lastBlock = (notes - 1) * spacing / blockSize;
        for (int block = 0; block <= lastBlock; ++block)
        {
            for (int i = 0; i < notes; ++i)
                if (i * spacing / blockSize == block)
                    midi.addEvent (juce::MidiMessage::noteOn (1, firstNote + 2 * i, static_cast<juce::uint8> (100)),
                                   i * spacing % blockSize);
            render (1);
            midi.clear();
        }
    }

    void render (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            benchmark::ClobberMemory();
        }
    }

    int sounding (bool recorded) const
    {
        int count = 0;
        for (int i = 0; i < processor.getSynthesiser().getNumVoices(); ++i)
        {
            const auto* voice = dynamic_cast<const PigSynthVoice*> (processor.getSynthesiser().getVoice (i));
            count += voice != nullptr && voice->isVoiceActive() && voice->isUsingSample() == recorded ? 1 : 0;
        }
        return count;
    }
};

void countBlocks (benchmark::State& state, int voices)
{
    const auto blocks = static_cast<double> (state.iterations());
    // "5.1n" is 5.1 ns of one core per voice-sample, everything around the voices included.
    if (voices > 0)
        state.counters["time_per_voice_sample"] = benchmark::Counter (
            blocks * blockSize * voices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of one core per second of audio: 1 would be a whole core.
    state.counters["core_share"] = benchmark::Counter (
        blocks * blockSize / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One full processBlock with every voice sounding: MIDI, 32 voices, stall reverb and output stage.
// Struck: all notes on the same sample; strummed: 37 samples apart, as a hand plays a chord, so that
// the calls take their control updates on different samples.
void processBlockWithAllVoices (benchmark::State& state, pig::VoiceEngine engine, float source, int spacing)
{
    Rig rig (engine, source);
    rig.play (30, numVoices, spacing);
    rig.render (20); // past the attacks, so the figure is the steady cost of held notes

    if (rig.sounding (source > 0.5f) != numVoices)
    {
        state.SkipWithError ("not all voices are sounding the chosen source");
        return;
    }

    for (auto _ : state)
        rig.render (1);
    countBlocks (state, numVoices);
}

// A block with one held voice, and a silent block once the stall has rung out and sleeps.
void processBlockWithOneVoice (benchmark::State& state)
{
    Rig rig (pig::VoiceEngine::fast, 0.0f);
    rig.play (60, 1);
    rig.render (20);
    for (auto _ : state)
        rig.render (1);
    countBlocks (state, 1);
}

void processSilentBlock (benchmark::State& state)
{
    Rig rig (pig::VoiceEngine::fast, 0.0f);
    rig.play (60, 1);
    rig.midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    rig.render (1);
    rig.render (static_cast<int> (5.0 * sampleRate / blockSize));
    if (! rig.processor.isStallAsleep())
    {
        state.SkipWithError ("the stall is still awake");
        return;
    }

    for (auto _ : state)
        rig.render (1);
    countBlocks (state, 0);
}
} // namespace

BENCHMARK_CAPTURE (processBlockWithAllVoices, synthetic_exact, pig::VoiceEngine::exact, 0.0f, 0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, synthetic_fast, pig::VoiceEngine::fast, 0.0f, 0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, synthetic_fast_strummed, pig::VoiceEngine::fast, 0.0f, 37)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, recorded_exact, pig::VoiceEngine::exact, 1.0f, 0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, recorded_fast, pig::VoiceEngine::fast, 1.0f, 0)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, recorded_fast_strummed, pig::VoiceEngine::fast, 1.0f, 37)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockWithOneVoice)->Unit (benchmark::kMicrosecond);
BENCHMARK (processSilentBlock)->Unit (benchmark::kMicrosecond);
