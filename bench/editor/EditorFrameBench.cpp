#include "editor/BorstenharfeEditor.h"
#include "engine/BorstenharfeProcessor.h"
#include "tools/snapshot/WindowFrames.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
// One held note per pig, from the biggest pig up, each in the middle of its octave.
std::vector<int> notesForPigs (int pigs)
{
    std::vector<int> notes;
    for (int pig = 0; pig < pigs; ++pig)
        notes.push_back (PigStall::lowestNote + 12 * pig + 9);
    return notes;
}

struct Rig
{
    // Editors, timers and attachments want a message manager even with no window.
    juce::ScopedJuceInitialiser_GUI juce;
    BorstenharfeProcessor processor;
    std::unique_ptr<BorstenharfeEditor> editor;
    std::unique_ptr<snapshot::WindowFrames> frames;

    Rig (int zoomPercent, int pigs)
    {
        editor = std::make_unique<BorstenharfeEditor> (processor);
        editor->setSize (BorstenharfeEditor::designWidth * zoomPercent / 100,
                         BorstenharfeEditor::designHeight * zoomPercent / 100);
        frames = std::make_unique<snapshot::WindowFrames> (*editor);
        frames->paintAll();

        for (auto note : notesForPigs (pigs))
            processor.keyboardState.noteOn (1, note, 1.0f);

        // Long enough for the pigs to wake fully and their bubbles to settle.
        for (int tick = 0; tick < 60; ++tick)
            frame();
    }

    ~Rig()
    {
        frames.reset();
        editor.reset();
    }

    // One tick of the stall's 30 Hz timer and the frame the window paints after it.
    juce::int64 frame()
    {
        editor->getStall().timerCallback();
        juce::int64 pixels = 0;
        for (const auto& r : frames->paintPending())
            pixels += (juce::int64) r.getWidth() * r.getHeight();
        return pixels;
    }
};

// Milliseconds per frame with the given pigs awake; "area" is the share of the editor's pixels that
// a frame repaints, "pixels" how many that is.
void editorFrame (benchmark::State& state)
{
    const auto zoom = (int) state.range (0);
    const auto pigs = (int) state.range (1);
    Rig rig (zoom, pigs);
    juce::int64 pixels = 0;

    for (auto _ : state)
        pixels += rig.frame();

    const auto frames = (double) state.iterations();
    const auto editorPixels = (double) rig.editor->getWidth() * rig.editor->getHeight();
    state.counters["pixels"] = benchmark::Counter ((double) pixels / frames);
    state.counters["area"] = benchmark::Counter ((double) pixels / frames / editorPixels);
}
} // namespace

BENCHMARK (editorFrame)
    ->ArgNames ({ "zoom", "pigs" })
    ->ArgsProduct ({ { 100, 200 }, { 0, 1, 5, 7 } })
    ->Unit (benchmark::kMillisecond);
