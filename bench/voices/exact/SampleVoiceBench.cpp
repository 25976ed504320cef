/*
 * Times one SampleVoice as it holds a note on a synthetic grunt or squeal recording, which the
 * benchmark owns for as long as the voice reads from it.
 */
#include "bench/voices/StandInRecordings.h"
#include "voices/exact/SampleVoice.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr float outputRate = 48000.0f;
constexpr int blockSize = 512;

void renderHeldNote (benchmark::State& state, const pig::bench::Recording& recording, int32_t note)
{
    pig::Controls controls;
    controls.tune = 0.7f;
    controls.breath = 0.0f;
    auto voice = std::make_unique<pig::SampleVoice>();
    voice->start (controls, 0.0f, &recording.region, note, 0.8f, 0.0f, outputRate, 4242u);

    for (auto _ : state)
    {
        // One iteration is 512 samples, which is why the counter below is given blockSize per
        // iteration and not a total.
        for (int i = 0; i < blockSize; ++i)
            benchmark::DoNotOptimize (voice->nextSample());
    }

    // Shown as time per voice-sample.
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (blockSize),
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}

void SampleVoiceGrunt (benchmark::State& state)
{
    const auto recording = pig::bench::gruntLike();
    renderHeldNote (state, *recording, 43);
}

void SampleVoiceSqueal (benchmark::State& state)
{
    const auto recording = pig::bench::squealLike();
    // Key 95 is 1975.5 Hz in equal temperament, next to the recording's own 1980 Hz.
    renderHeldNote (state, *recording, 95);
}

} // namespace

BENCHMARK (SampleVoiceGrunt);
BENCHMARK (SampleVoiceSqueal);
