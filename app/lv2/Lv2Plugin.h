#pragma once

#include "app/lv2/Lv2Ports.h"
#include "engine/BorstenharfeProcessor.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <atomic>
#include <cstring>

// The data of the host's feature with this URI, or null.
template <typename Data>
Data lv2Feature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return static_cast<Data> ((*feature)->data);
    return nullptr;
}

// The LV2 plug-in around one BorstenharfeProcessor: control ports to parameters, MIDI from an atom
// sequence, two audio outputs, and the state extension. The UI (Lv2Ui.cpp) reaches the instance
// through instance access.
//
// A port's value reaches the processor only when it differs from the last value seen on that
// port, so a move in the editor is not undone by a port that has not caught up yet. After a state
// is restored the host's ports decide each parameter again, except those the state keeps: a state
// saved by the earlier LV2, whose parameters were no ports, brings its values with it, and they
// stay until the host's control for them moves (the UI writes them to the host's controls).
class Lv2Plugin
{
public:
    Lv2Plugin (double sampleRate, const LV2_URID_Map& map);

    void connect (std::uint32_t port, void* data) noexcept;
    void activate();
    void run (std::uint32_t numSamples) noexcept;

    LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    BorstenharfeProcessor& getProcessor() noexcept { return processor; }
    juce::RangedAudioParameter& getParameter (std::uint32_t index) const noexcept { return *parameters[index]; }
    float getPortScale (std::uint32_t index) const noexcept { return scales[index]; }

    // Whether the parameter holds a value from a restored state that the host's control has not
    // taken yet.
    bool isKeptFromState (std::uint32_t index) const noexcept { return keptFromState[index].load(); }
    // True while restore() sets the parameters (on the thread the host restores on).
    bool isRestoring() const noexcept { return restoring.load(); }

    static const LV2_Descriptor descriptor;

private:
    enum class NextRead : int { asChanged, apply, adopt };

    void readControlPorts() noexcept;
    void readMidi (std::uint32_t numSamples) noexcept;
    void bringStateTreeUpToDate();

    // The parameter state timer and the editor want JUCE's message manager.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    BorstenharfeProcessor processor;

    std::array<juce::RangedAudioParameter*, lv2ports::numParameters> parameters {};
    std::array<std::atomic<float>*, lv2ports::numParameters> rawValues {};
    std::array<float, lv2ports::numParameters> scales {};
    std::array<const float*, lv2ports::numParameters> controls {};
    std::array<float, lv2ports::numParameters> lastSeen {};
    std::array<std::atomic<NextRead>, lv2ports::numParameters> nextRead {};
    std::array<std::atomic<bool>, lv2ports::numParameters> keptFromState {};
    std::atomic<bool> restoring { false };

    const LV2_Atom_Sequence* events = nullptr;
    std::array<float*, 2> outputs {};
    juce::AudioBuffer<float> output;
    juce::MidiBuffer midi;
    size_t midiBytes = 0;

    LV2_URID midiEvent = 0, atomString = 0, stateString = 0, keptParameters = 0;
};
