#include "engine/BorstenharfeProcessor.h"
#include "voices/PigSynthVoice.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numVoices = 32;

// One full processBlock with every voice sounding: MIDI, 32 voices, stall reverb and output stage.
void processBlockWithAllVoices (benchmark::State& state, float source)
{
    // The parameter state starts a timer, which wants a message manager.
    juce::ScopedJuceInitialiser_GUI juce;

    BorstenharfeProcessor processor;
    auto* sourceParameter = processor.parameterState.getParameter ("source");
    sourceParameter->setValueNotifyingHost (sourceParameter->convertTo0to1 (source));
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < numVoices; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 30 + 2 * i, static_cast<juce::uint8> (100)), 0);
    processor.processBlock (buffer, midi);

    // Past the attacks, so the figure is the steady cost of held notes.
    for (int i = 0; i < 20; ++i)
        processor.processBlock (buffer, midi);

    const bool wantRecorded = source > 0.5f;
    int sounding = 0;
    for (int i = 0; i < processor.getSynthesiser().getNumVoices(); ++i)
    {
        const auto* voice = dynamic_cast<const PigSynthVoice*> (processor.getSynthesiser().getVoice (i));
        sounding += voice != nullptr && voice->isVoiceActive() && voice->isUsingSample() == wantRecorded ? 1 : 0;
    }
    if (sounding != numVoices)
    {
        state.SkipWithError ("not all voices are sounding the chosen source");
        return;
    }

    for (auto _ : state)
    {
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto blocks = static_cast<double> (state.iterations());
    // "52.1n" is 52.1 ns of one core per voice-sample, everything around the voices included.
    state.counters["time_per_voice_sample"] = benchmark::Counter (
        blocks * blockSize * numVoices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of one core per second of audio: 1 would be a whole core.
    state.counters["core_share"] = benchmark::Counter (
        blocks * blockSize / sampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK_CAPTURE (processBlockWithAllVoices, synthetic, 0.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (processBlockWithAllVoices, recorded, 1.0f)->Unit (benchmark::kMicrosecond);
