#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The pigs answer channel messages, which are at most three bytes. Anything longer (a host's SysEx
// above all) means nothing to them, and reading it as a juce::MidiMessage, as the keyboard state
// and the synthesiser do, allocates on the audio thread. This drops such events into a buffer
// whose room is reserved beforehand; the few long ones the instrument does take (tuning messages)
// stand in it as short cues.
class ChannelMessageFilter
{
public:
    ChannelMessageFilter() { kept.ensureSize (reservedBytes + injectedRoom); }

    // The incoming buffer itself when it holds nothing longer, else the copy without the long
    // events. A block with more MIDI than the reserved room (far beyond any host's) is passed on
    // whole rather than lose its notes.
    juce::MidiBuffer& playable (juce::MidiBuffer& incoming) noexcept
    {
        return playable (incoming, [] (const juce::uint8*, int, juce::uint8 (&)[cueSize]) noexcept { return false; });
    }

    // The same, but a long event that cueFor (data, size, cue) knows stands in the copy, at its
    // place, as the short cue that cueFor writes (at most eight bytes, which juce::MidiMessage
    // holds without allocating).
    static constexpr int cueSize = 4;
    template <typename CueFor>
    juce::MidiBuffer& playable (juce::MidiBuffer& incoming, CueFor&& cueFor) noexcept
    {
        bool anyLong = false;
        for (const auto event : incoming)
            anyLong = anyLong || event.numBytes > 3;

        if (! anyLong || incoming.data.size() > reservedBytes)
            return incoming;

        kept.clear();
        for (const auto event : incoming)
        {
            juce::uint8 cue[cueSize];
            if (event.numBytes <= 3)
                kept.addEvent (event.data, event.numBytes, event.samplePosition);
            else if (cueFor (event.data, event.numBytes, cue))
                kept.addEvent (cue, cueSize, event.samplePosition);
        }
        return kept;
    }

private:
    static constexpr int reservedBytes = 32768;
    static constexpr int injectedRoom = 4096; // the on-screen keyboard's notes added after
    juce::MidiBuffer kept;
};
