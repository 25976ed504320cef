#include "app/SettingsAutosave.h"
#include "app/SettingsFile.h"
#include "app/SettingsWriter.h"
#include "engine/BorstenharfeProcessor.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

// What the standalone's settings autosave costs the message thread, and what a write of the file
// costs the writer's thread.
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

// One look at unchanged settings, as the timer takes it four times a second for as long as the
// program runs. Argument: steps of the tuning loaded (0: equal temperament).
void BM_AutosaveIdleCheck (benchmark::State& state)
{
    Rig rig (static_cast<int> (state.range (0)));
    juce::uint32 now = 0;
    for (auto _ : state)
        rig.autosave->check (now += SettingsAutosave::checkInterval);
}
BENCHMARK (BM_AutosaveIdleCheck)->Arg (0)->Arg (12)->Arg (4096)->Unit (benchmark::kMicrosecond);

// What a write costs the message thread: the look that finds a change a second old and hands the
// settings to the writer.
void BM_AutosaveHandOver (benchmark::State& state)
{
    Rig rig (12);
    auto& gain = *rig.processor.parameterState.getParameter ("gain");
    juce::uint32 now = 0;
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.autosave->finishWriting();
        gain.setValueNotifyingHost ((float) (++step % 2));
        rig.autosave->check (now += SettingsAutosave::checkInterval);
        now += SettingsAutosave::quietTime;
        state.ResumeTiming();
        rig.autosave->check (now);
    }
    rig.autosave->finishWriting();
}
BENCHMARK (BM_AutosaveHandOver)->Unit (benchmark::kMicrosecond);

// The write itself, on the writer's thread: a temporary file, synced to the disk, renamed over the
// settings file.
void BM_SettingsFileWrite (benchmark::State& state)
{
    Rig rig (12);
    juce::MemoryBlock blob;
    rig.processor.getStateInformation (blob);
    juce::StringPairArray values;
    values.set ("filterState", blob.toBase64Encoding());
    for (auto _ : state)
        benchmark::DoNotOptimize (SettingsWriter::writeFile (rig.settings->getFile(), values));
}
BENCHMARK (BM_SettingsFileWrite)->Unit (benchmark::kMillisecond)->UseRealTime();
} // namespace
