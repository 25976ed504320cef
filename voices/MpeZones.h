#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>
#include <utility>

// Which MPE zones play: a lower zone (master channel 1, members from 2 up) and an upper zone (master
// channel 16, members from 15 down), each with its members' and its master's pitch-bend range in
// semitones. No member channel means no zone; without zones every channel plays as a plain MIDI
// channel. An inactive zone always keeps the default ranges, so two layouts that play alike compare
// equal.
struct MpeLayout
{
    juce::MPEZone lower { juce::MPEZone::Type::lower };
    juce::MPEZone upper { juce::MPEZone::Type::upper };

    // The lower zone with this many member channels at the default ranges; none beside it.
    static MpeLayout lowerZone (int memberChannels) noexcept;

    bool isActive() const noexcept { return lower.isActive() || upper.isActive(); }

    // The zone a channel belongs to, as its master or one of its members; null outside both.
    const juce::MPEZone* zoneOf (int channel) const noexcept;
    juce::MPEZone* zoneOf (int channel) noexcept { return const_cast<juce::MPEZone*> (std::as_const (*this).zoneOf (channel)); }

    // Sets one zone as an MPE Configuration Message does: the ranges go back to their defaults, and
    // the other zone gives up the channels the two would share.
    void configure (juce::MPEZone::Type type, int memberChannels) noexcept;

    // What a channel is: 0 outside the zones, 2 the lower zone's master, 3 one of its members, 4 and 5
    // the same in the upper zone. Notes whose channel changes its role when the zones change are let go.
    int roleOf (int channel) const noexcept;

    // The whole layout in 36 bits, for handing it between threads.
    uint64_t packed() const noexcept;
    static MpeLayout unpacked (uint64_t bits) noexcept;

    bool operator== (const MpeLayout& other) const noexcept { return lower == other.lower && upper == other.upper; }
    bool operator!= (const MpeLayout& other) const noexcept { return ! operator== (other); }
};

// The zones as MIDI sets them, with what each channel's pitch wheel and pressure mean under them.
// Lives on the audio thread, beside the synthesiser; nothing here allocates.
class MpeZones
{
public:
    MpeZones() noexcept;

    const MpeLayout& getLayout() const noexcept { return layout; }
    void setLayout (const MpeLayout& newLayout) noexcept;

    // Reads RPN 6 (the MPE Configuration Message) and RPN 0 (pitch-bend range) from a controller
    // message; true when they changed the layout.
    bool handleController (int channel, int controller, int value) noexcept;

    void setWheel (int channel, int value) noexcept;

    bool isInZone (int channel) const noexcept { return layout.zoneOf (channel) != nullptr; }
    bool isMasterChannel (int channel) const noexcept;
    bool isMemberChannel (int channel) const noexcept { return isInZone (channel) && ! isMasterChannel (channel); }
    // Whether a wheel on wheelChannel moves a note on noteChannel: a master's wheel moves its whole
    // zone, any other wheel the notes of its own channel.
    bool wheelReaches (int wheelChannel, int noteChannel) const noexcept;

    // The bend in semitones of a note on channel whose own wheel stands at ownWheel: on a member
    // channel that wheel over the members' range plus the master's wheel over its range, on a master
    // channel the master's alone, and outside the zones the wheel's 2 semitones as ever.
    float bendOf (int channel, int ownWheel) const noexcept;

    // The modulation wheel (controller 1, as 0..1) a note on a channel follows: the last one sent on
    // that channel, or on its zone's master channel, which sets it for every channel of the zone.
    void setModulation (int channel, float wheel) noexcept;
    float modulationOf (int channel) const noexcept;

    // Pressure a member channel sent while none of its keys was down, for its next note (-1: none).
    void setWaitingPressure (int channel, int value) noexcept;
    int getWaitingPressure (int channel) const noexcept;

    // Each channel of a zone, master first.
    template <typename Action>
    static void forEachChannel (const juce::MPEZone& zone, Action&& action)
    {
        action (zone.getMasterChannel());
        const int step = zone.isLowerZone() ? 1 : -1;
        for (int i = 1; i <= zone.numMemberChannels; ++i)
            action (zone.getMasterChannel() + i * step);
    }

private:
    static void setPitchBendRange (MpeLayout& target, int channel, int semitones) noexcept;

    MpeLayout layout;
    juce::MidiRPNDetector rpn;
    std::array<int, 16> wheels {};
    std::array<int, 16> waitingPressure {};
    std::array<float, 16> modulation {};
};
