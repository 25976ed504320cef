#include "app/SettingsAutosave.h"
#include "app/SettingsFile.h"
#include "engine/BorstenharfeProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

// What the standalone's settings autosave costs the message thread: one look at the settings
// (four a second, for as long as the program runs) and one write of the file.
namespace
{
// A Scala scale of the given number of equal steps, as long as the text of such a file.
std::string equalSteps (int steps)
{
    std::string text = "! bench.scl\n" + std::to_string (steps) + " equal steps\n" + std::to_string (steps) + "\n";
    for (int step = 1; step <= steps; ++step)
        text += std::to_string (1200.0 * step / steps) + "\n";
    return text;
}

struct Rig
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("borstenharfe-autosave-bench", "", false);
    BorstenharfeProcessor processor;
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<SettingsAutosave> autosave;

    explicit Rig (int scaleSteps)
    {
        folder.createDirectory();
        if (scaleSteps > 0)
            processor.getTuning().loadScale (equalSteps (scaleSteps), "bench.scl");
        settings = std::make_unique<juce::PropertiesFile> (folder.getChildFile ("Borstenharfe.settings"),
                                                           settingsFile::options());
        autosave = std::make_unique<SettingsAutosave> (*settings, [this]
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            settings->setValue ("filterState", state.toBase64Encoding());
        });
    }

    ~Rig()
    {
        autosave = nullptr;
        settings = nullptr;
        folder.deleteRecursively();
    }
};

// Arguments: steps of the tuning loaded (0: equal temperament).
void BM_AutosaveIdleCheck (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));
    juce::uint32 now = 0;
    for (auto _ : state)
        rig.autosave->check (now += SettingsAutosave::checkInterval);
    state.counters["share of a core at 4 checks/s"] = benchmark::Counter (
        4.0 * static_cast<double> (state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_AutosaveIdleCheck)->Arg (0)->Arg (12)->Arg (4096)->Unit (benchmark::kMicrosecond);

// One write of the settings file, synced and renamed over the old one.
void BM_AutosaveWrite (benchmark::State& state)
{
    Rig rig (12);
    auto& gain = *rig.processor.parameterState.getParameter ("gain");
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        gain.setValueNotifyingHost ((float) (++step % 2));
        state.ResumeTiming();
        benchmark::DoNotOptimize (rig.autosave->saveNow());
    }
}
BENCHMARK (BM_AutosaveWrite)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
