#pragma once

#include "engine/stall/StallReverb.h"
#include "engine/stall/StallSleep.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// What the voices' mix passes through on its way out: the stall's room reverb, then the smoothed
// output gain through a tanh soft clipper. The exact engine runs juce::Reverb and a tanh per sample;
// the fast engine runs the same room as StallReverb, the tanh along the samples, and lets the stall
// sleep once it has rung out. Audio thread only, apart from construction.
class StallAndGain
{
public:
    // Clears the rooms, makes the gain ramp 20 ms long at this rate and sets the gain at once, and
    // forgets the last "stall" value, so that the next set () gives the rooms their levels again.
    // Allocates the fast room's delay lines: not on the audio thread.
    void prepare (double sampleRate, float gainDecibels);

    // The "stall" (0..1) and "gain" (dB) values of this block. The rooms take new levels only when
    // "stall" has really moved; the gain ramps to its new value.
    void set (float stall, float gainDecibels) noexcept;

    // The stall and the output gain over the block, in place.
    void process (juce::AudioBuffer<float>& buffer, bool fastEngine) noexcept;

    bool isAsleep() const noexcept { return stallSleep.isAsleep(); }
    const juce::Reverb& getReverb() const noexcept { return reverb; }

private:
    void processExactly (juce::AudioBuffer<float>& buffer) noexcept;
    void processFast (juce::AudioBuffer<float>& buffer) noexcept;
    void applyGainRamp (float* const* channels, int numChannels, int numSamples) noexcept;

    juce::Reverb reverb;     // the exact engine's stall
    StallReverb fastReverb;  // the same stall, for the fast engine
    StallSleep stallSleep;
    float lastStall = -1.0f; // no legal value equals it: the rooms have not been given one yet
    juce::SmoothedValue<float> gainSmoother;
    std::array<float, 256> gainRamp {};
};
