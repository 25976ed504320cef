#pragma once

#include "tools/render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <string>
#include <vector>

class BorstenharfeProcessor;

namespace render
{

// One MIDI message at its sample position in the whole render.
struct TimedMessage
{
    juce::int64 sample = 0;
    int priority = 1; // among messages at the same sample: lower first
    juce::MidiMessage message;
};

// A Scala file as read, checked: its bytes and its name.
struct TuningFile
{
    std::string bytes;
    juce::String fileName;
};

// Everything a render needs, checked: nothing in here can make the render fail except writing.
struct Plan
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    SampleFormat format = SampleFormat::float32;
    bool exactVoices = false;
    bool mpe = false;
    juce::File outputFile;
    std::optional<juce::MemoryBlock> state;                      // from --state or --preset
    std::vector<std::pair<juce::String, float>> parameterValues; // applied in order, after the state
    std::optional<TuningFile> scale, mapping;                    // loaded after the state
    std::vector<TimedMessage> messages;                          // sorted by sample, then priority
    juce::int64 totalSamples = 0;
    int numNotes = 0;
};

struct PlanResult
{
    bool ok = false;
    std::string error; // one line naming the bad argument
    Plan plan;
};

// The processor is only asked about its parameters and tail; it is not changed.
PlanResult makePlan (const Options& options, BorstenharfeProcessor& processor);

} // namespace render
