#include "voices/exact/Voice.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int blockSize = 512;

// One held synthetic voice rendered block by block at 48 kHz, as a synthesiser voice would.
void renderVoice (benchmark::State& state, int32_t call, float breath)
{
    pig::Controls controls;
    controls.call = call;
    controls.breath = breath;

    pig::Voice voice;
    voice.start (controls, 0.0f, call == 1 ? 40 : (call == 2 ? 60 : 80), 0.8f, 0.0f, 48000.0f, 0x1234567u);

    float block[blockSize];
    for (auto _ : state)
    {
        voice.controls = controls;
        for (float& sample : block)
            sample = voice.nextSample();
        benchmark::DoNotOptimize (block);
        benchmark::ClobberMemory();
    }

    const auto samples = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (samples));
    // Shown with an SI prefix: "52.1n" is 52.1 ns of one core per voice-sample.
    state.counters["time_per_voice_sample"] = benchmark::Counter (
        samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE (renderVoice, grunt, 1, 0.0f);
BENCHMARK_CAPTURE (renderVoice, oink, 2, 0.0f);
BENCHMARK_CAPTURE (renderVoice, squeal, 3, 0.0f);
BENCHMARK_CAPTURE (renderVoice, oink_breathing, 2, 1.0f);
