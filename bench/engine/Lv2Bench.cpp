// The LV2's run() around the same blocks as processBlock in ProcessorBench.cpp: all 32 synthetic
// voices held (fast engine) and a silent block, so the cost of the door shows beside
// processBlockWithAllVoices/synthetic_fast and processSilentBlock.
#include "support/Lv2Host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

// Returns the host even when the library failed to load: the state is then already marked as
// skipped, and the caller must leave before its timing loop. A BORSTENHARFE_LV2 already set in the
// environment wins over the compiled-in path, as setenv is told not to overwrite.
std::unique_ptr<testing_support::Lv2Host> loadedHost (benchmark::State& state)
{
    ::setenv ("BORSTENHARFE_LV2", BORSTENHARFE_LV2_BUNDLE, 0);
    auto host = std::make_unique<testing_support::Lv2Host> (sampleRate);
    if (! host->isLoaded())
        state.SkipWithError ("the LV2 library did not load");
    return host;
}

void renderBlocks (testing_support::Lv2Host& host, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        host.run (blockSize);
        // Without this the next block would strike the same notes again.
        host.clearMidi();
        benchmark::DoNotOptimize (host.left.data());
        benchmark::ClobberMemory();
    }
}

void lv2RunWithAllVoices (benchmark::State& state)
{
    auto host = loadedHost (state);
    if (! host->isLoaded())
        return;
    for (int i = 0; i < 32; ++i)
        host->addMidi (0, { 0x90, static_cast<std::uint8_t> (30 + 2 * i), 100 });
    renderBlocks (*host, 21);

    for (auto _ : state)
        renderBlocks (*host, 1);
    // One block is 512 / 48000 s = 10.67 ms of audio; if run() takes 0.1 ms for it, the inverted
    // rate shows about 9.4m, and 1 would be a whole core.
    state.counters["core_share"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void lv2RunSilentBlock (benchmark::State& state)
{
    auto host = loadedHost (state);
    if (! host->isLoaded())
        return;
    host->addMidi (0, { 0x90, 60, 100 });
    renderBlocks (*host, 1);
    host->addMidi (0, { 0x80, 60, 0 });
    // One block for the note-off, then int (468.75) = 468 blocks, just under 5 s, for the sound to
    // die away.
    renderBlocks (*host, 1 + static_cast<int> (5.0 * sampleRate / blockSize));

    for (auto _ : state)
        renderBlocks (*host, 1);
}
} // namespace

BENCHMARK (lv2RunWithAllVoices)->Unit (benchmark::kMicrosecond);
BENCHMARK (lv2RunSilentBlock)->Unit (benchmark::kMicrosecond);
