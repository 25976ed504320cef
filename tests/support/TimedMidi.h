/*
 * Renders a list of timed MIDI messages offline: sorted by time, they are dealt out to successive
 * processBlock calls, and the blocks are joined into one buffer. The processor has to be prepared
 * for the same sample rate and block size beforehand.
 */
#pragma once

#include "engine/BorstenharfeProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <vector>

namespace testing_support
{

struct TimedMessage
{
    double seconds;
    juce::MidiMessage message;
};

// Plays the messages through a prepared processor in blocks, each at its own sample (messages at
// one sample in the order given), and returns everything it put out.
inline juce::AudioBuffer<float> renderTimed (BorstenharfeProcessor& processor, std::vector<TimedMessage> messages, double seconds,
                                             double sampleRate, int blockSize = 512)
{
    std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    const auto sampleOf = [sampleRate] (double s) { return static_cast<int> (s * sampleRate); };
    const int channels = processor.getTotalNumOutputChannels();
    const int total = sampleOf (seconds);

    juce::AudioBuffer<float> out (channels, total);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block is shorter when the total is no multiple of blockSize: 48000 samples
        // leave 384 after 93 blocks of 512.
        const int length = std::min (blockSize, total - start);
        midi.clear();
        // Offsets count from the block's start: 0.5 s at 48000 Hz is sample 24000, offset 448 in
        // the block from 23552. Messages at or past the end are not sent.
        for (; next < messages.size() && sampleOf (messages[next].seconds) < start + length; ++next)
            midi.addEvent (messages[next].message, sampleOf (messages[next].seconds) - start);
        block.setSize (channels, length, false, false, true);
        processor.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, length);
    }
    return out;
}

} // namespace testing_support
