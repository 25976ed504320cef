#pragma once

#include <cstdint>

namespace pig
{

struct KeyTuning;

// The eight values a generator reads; they mirror the processor parameters of the same IDs, and
// their initial values are those parameters' defaults (the processor's layout takes them from here).
struct Controls
{
    int32_t call = 0; // 0 by key, 1 grunt, 2 oink, 3 squeal
    float spike = 0.6f;
    float age = 0.0f;     // -1 piglet .. +1 boar
    float rough = 0.35f;
    float snout = 0.5f;
    float breath = 0.0f;
    float release = 0.18f; // seconds
    float tune = 0.7f;
};

// A loop region of one decoded recording.
struct SampleRegion
{
    const float* data = nullptr;
    int32_t length = 0;
    float sampleRate = 48000.0f;
    float baseFrequency = 261.63f;
    float loopStart = 0.0f; // seconds
    float loopEnd = 0.0f;   // seconds

    bool isUsable() const noexcept { return data != nullptr && length > 0; }
};

// The one block through which the processor feeds every voice: the knobs, the modulation wheel and
// the source of this block, written on the audio thread at its start; and, set once before any audio
// runs, the recordings' regions and the key tuning, which only the audio thread reads. A fresh block
// holds the parameters' defaults, "source" included (useRecordings).
struct SharedControls
{
    Controls controls;
    float modWheel = 0.0f;
    bool useRecordings = false;
    SampleRegion grunt;
    SampleRegion oink;
    SampleRegion squeal;
    // Which pitch each key plays; null for equal temperament. The voices' owner looks keys up in it.
    const KeyTuning* tuning = nullptr;
};

} // namespace pig
