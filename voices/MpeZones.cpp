/*
 * Turns MIDI configuration messages into a zone layout and answers what a channel's wheel,
 * modulation and pressure mean under it. Controllers run through an RPN detector; a completed
 * message edits a copy of the layout, and setLayout adopts it if it differs. The per-channel
 * arrays are indexed by channel minus one, and channels outside 1 to 16 are ignored or get a
 * neutral answer. Bends are worked out on request from the layout and the stored wheel of the
 * zone's master.
 */
#include "voices/MpeZones.h"

#include "voices/JuceVersionBasics.h"

#include <algorithm>

namespace
{
constexpr int maximumMembers = 15;
constexpr int maximumRange = 96; // semitones, as far as MPE reaches
constexpr int mpeConfigurationRpn = 6;
constexpr int pitchBendRangeRpn = 0;
constexpr int wheelCentre = 8192;

bool isChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }

// The wheel's share of its range, -1 to just under 1, as the plain pitch wheel has always been read.
float wheelShare (int value) noexcept
{
    // 0 gives -1, 8192 gives 0 and 16383 gives 8191/8192; the value is not clamped here.
    return static_cast<float> (value - wheelCentre) / 8192.0f;
}

juce::MPEZone& zoneOfType (MpeLayout& layout, juce::MPEZone::Type type) noexcept
{
    return type == juce::MPEZone::Type::lower ? layout.lower : layout.upper;
}
} // namespace

MpeLayout MpeLayout::lowerZone (int memberChannels) noexcept
{
    MpeLayout layout;
    layout.configure (juce::MPEZone::Type::lower, memberChannels);
    return layout;
}

const juce::MPEZone* MpeLayout::zoneOf (int channel) const noexcept
{
    // The activity check matters because a zone without members still names a master channel,
    // which must play as a plain channel. Configure keeps active zones from overlapping, so the
    // order of the two tests does not decide anything.
    if (lower.isActive() && lower.isUsing (channel))
        return &lower;
    if (upper.isActive() && upper.isUsing (channel))
        return &upper;
    return nullptr;
}

void MpeLayout::configure (juce::MPEZone::Type type, int memberChannels) noexcept
{
    const int members = std::clamp (memberChannels, 0, maximumMembers);
    // Building a new zone is what puts both ranges back to their defaults; a count of 0 leaves it
    // inactive.
    zoneOfType (*this, type) = juce::MPEZone (type, members);

    // Two zones share the sixteen channels with a master each: fourteen members between them at most.
    auto& other = zoneOfType (*this, type == juce::MPEZone::Type::lower ? juce::MPEZone::Type::upper : juce::MPEZone::Type::lower);
    // With the upper zone at 7 members, a lower zone of 10 makes 17, so the upper one shrinks to 4
    // and keeps its ranges. A lower zone of 14 or 15 leaves none, and the upper one becomes
    // inactive with default ranges. Switching a zone off (0 members) must not shrink the other,
    // hence the first test.
    if (members > 0 && members + other.numMemberChannels > maximumMembers - 1)
    {
        const int left = std::max (0, maximumMembers - 1 - members);
        other = left > 0 ? juce::MPEZone (other.zoneType, left, other.perNotePitchbendRange, other.masterPitchbendRange)
                         : juce::MPEZone (other.zoneType);
    }
}

int MpeLayout::roleOf (int channel) const noexcept
{
    const auto* zone = zoneOf (channel);
    if (zone == nullptr)
        return 0;
    return (zone->isLowerZone() ? 2 : 4) + (channel == zone->getMasterChannel() ? 0 : 1);
}

uint64_t MpeLayout::packed() const noexcept
{
    // Each zone takes 18 bits: 4 for the members, 7 for each range, which holds the 96 semitones
    // allowed. The lower zone goes in first and ends up in the higher bits. Fifteen members with
    // ranges 48 and 2 pack to 15 * 16384 + 48 * 128 + 2 = 251906.
    uint64_t bits = 0;
    for (const auto* zone : { &lower, &upper })
    {
        bits = bits << 4 | static_cast<uint64_t> (zone->numMemberChannels & 15);
        bits = bits << 7 | static_cast<uint64_t> (zone->perNotePitchbendRange & 127);
        bits = bits << 7 | static_cast<uint64_t> (zone->masterPitchbendRange & 127);
    }
    return bits;
}

MpeLayout MpeLayout::unpacked (uint64_t bits) noexcept
{
    MpeLayout layout;
    // The upper zone was packed last, so it is read first; the fields within a zone also come back
    // in reverse order.
    for (auto* zone : { &layout.upper, &layout.lower })
    {
        const int master = static_cast<int> (bits & 127);
        const int perNote = static_cast<int> (bits >> 7 & 127);
        const int members = static_cast<int> (bits >> 14 & 15);
        bits >>= 18;
        // A zone without members keeps its default ranges whatever the bits say, so that comparing
        // layouts still works.
        if (members > 0)
            *zone = juce::MPEZone (zone->zoneType, members, perNote, master);
    }
    return layout;
}

MpeZones::MpeZones() noexcept
{
    // A centred wheel bends nothing; the zero the array starts with would be a full bend down.
    wheels.fill (wheelCentre);
    waitingPressure.fill (-1);
}

void MpeZones::setLayout (const MpeLayout& newLayout) noexcept
{
    // Pressure kept for a channel's next note loses its meaning when the channel's role changes.
    // The comparison needs the old layout, so the new one is stored last.
    for (int channel = 1; channel <= 16; ++channel)
        if (newLayout.roleOf (channel) != layout.roleOf (channel))
            waitingPressure[static_cast<size_t> (channel - 1)] = -1;
    layout = newLayout;
}

bool MpeZones::handleController (int channel, int controller, int value) noexcept
{
    // Data bytes above 127 are no MIDI at all; JUCE's reader asserts on them.
    if (! isChannel (channel) || controller < 0 || controller > 127 || value < 0 || value > 127)
        return false;

    // The detector collects the parameter number and value over several calls, so controllers must
    // come through here in the order received; most calls only feed it and return false.
    const auto parsed = juceVersion::parseRpn (rpn, channel, controller, value);
    if (! parsed || parsed->isNRPN)
        return false;
    const auto& message = *parsed;

    // The value's coarse part counts, whether or not a fine part came before it.
    const int coarse = message.is14BitValue ? message.value >> 7 : message.value;
    // Edits go to a copy, since setLayout has to compare old and new roles.
    auto changed = layout;

    // A configuration names at most 15 member channels; anything above is no configuration.
    if (message.parameterNumber == mpeConfigurationRpn && (channel == 1 || channel == 16) && coarse <= maximumMembers)
        changed.configure (channel == 1 ? juce::MPEZone::Type::lower : juce::MPEZone::Type::upper, coarse);
    else if (message.parameterNumber == pitchBendRangeRpn)
        setPitchBendRange (changed, channel, coarse);

    // Repeating a configuration changes nothing if the ranges are still at their defaults; if they
    // were altered, it resets them and counts as a change.
    if (changed == layout)
        return false;
    setLayout (changed);
    return true;
}

void MpeZones::setPitchBendRange (MpeLayout& target, int channel, int semitones) noexcept
{
    auto* zone = target.zoneOf (channel);
    // Outside the zones the message is ignored, and the channel keeps its 2 semitones.
    if (zone == nullptr)
        return;

    // On the master channel the master's range; on any member channel the range of all members.
    const int range = std::min (semitones, maximumRange);
    if (channel == zone->getMasterChannel())
        zone->masterPitchbendRange = range;
    else
        zone->perNotePitchbendRange = range;
}

void MpeZones::setWheel (int channel, int value) noexcept
{
    if (isChannel (channel))
        wheels[static_cast<size_t> (channel - 1)] = value;
}

bool MpeZones::isMasterChannel (int channel) const noexcept
{
    const auto* zone = layout.zoneOf (channel);
    return zone != nullptr && zone->getMasterChannel() == channel;
}

bool MpeZones::wheelReaches (int wheelChannel, int noteChannel) const noexcept
{
    if (wheelChannel == noteChannel)
        return true;
    // Both lookups point into the same layout, so equal addresses mean the same zone. With a lower
    // zone of 4 members, a wheel on channel 1 reaches a note on 3, but one on 3 does not reach 4.
    const auto* zone = layout.zoneOf (wheelChannel);
    return zone != nullptr && zone->getMasterChannel() == wheelChannel && zone == layout.zoneOf (noteChannel);
}

float MpeZones::bendOf (int channel, int ownWheel) const noexcept
{
    const auto* zone = layout.zoneOf (channel);
    if (zone == nullptr)
        return wheelShare (ownWheel) * 2.0f;

    // Wheel values beyond 14 bits come only from broken bytes; they bend no further than the range.
    const auto share = [] (int value) { return wheelShare (std::clamp (value, 0, 16383)); };
    // With ranges 48 and 2, a member's wheel at 12288 gives 0.5 * 48 = 24 and a master's at 4096
    // gives -0.5 * 2 = -1, together 23 semitones.
    const int masterWheel = wheels[static_cast<size_t> (zone->getMasterChannel() - 1)];
    const float master = share (masterWheel) * static_cast<float> (zone->masterPitchbendRange);
    // On the master channel ownWheel is not used: the stored wheel alone counts, so setWheel must
    // have been told of it first.
    if (channel == zone->getMasterChannel())
        return master;
    return share (ownWheel) * static_cast<float> (zone->perNotePitchbendRange) + master;
}

void MpeZones::setModulation (int channel, float wheel) noexcept
{
    if (! isChannel (channel))
        return;
    // The master's value is copied into every channel of its zone, so modulationOf needs one
    // lookup and a member's later value replaces it for that channel alone.
    if (isMasterChannel (channel))
        forEachChannel (*layout.zoneOf (channel), [&] (int c) { modulation[static_cast<size_t> (c - 1)] = wheel; });
    else
        modulation[static_cast<size_t> (channel - 1)] = wheel;
}

float MpeZones::modulationOf (int channel) const noexcept
{
    return isChannel (channel) ? modulation[static_cast<size_t> (channel - 1)] : 0.0f;
}

void MpeZones::setWaitingPressure (int channel, int value) noexcept
{
    if (isChannel (channel))
        waitingPressure[static_cast<size_t> (channel - 1)] = value;
}

int MpeZones::getWaitingPressure (int channel) const noexcept
{
    // Reading does not use the value up; it stays until it is set again or setLayout clears it.
    return isChannel (channel) ? waitingPressure[static_cast<size_t> (channel - 1)] : -1;
}
