/*
 * Feeds controller messages and ready-made layouts to MpeZones and compares the zones, channel
 * roles, bends and waiting pressures that come out. A table of RPN sequences drives one
 * parameterised test, where each row starts from fresh zones and checks both afterwards. The other
 * tests take one question each, such as whether a message reports a change or whose wheel a
 * channel follows. Messages go in as ordered, since a data entry needs its parameter selected
 * first.
 */
#include "voices/MpeZones.h"
#include "voices/PigSynthVoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Controller
{
    int channel, number, value;
};

// RPN n on a channel as MPE controllers send it: parameter MSB and LSB, then the value's MSB.
std::vector<Controller> rpn (int channel, int parameter, int value)
{
    // Parameter 6 becomes 101 = 0 and 100 = 6, and the bend range, parameter 0, becomes two zeros.
    // Controller 6 comes last because it carries no parameter number itself.
    return { { channel, 101, parameter >> 7 }, { channel, 100, parameter & 127 }, { channel, 6, value } };
}

std::vector<Controller> operator+ (std::vector<Controller> a, const std::vector<Controller>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

struct ZoneExpectation
{
    int members, memberBend, masterBend;
};

struct RpnCase
{
    const char* name;
    std::vector<Controller> controllers;
    ZoneExpectation lower, upper;
};

// A zone that is off is still compared in full: it must show the default ranges, 48 and 2, not
// leftovers.
const ZoneExpectation none { 0, 48, 2 };

// A later configuration wins over an earlier one. Two masters leave 14 of the 16 channels for
// members, so an upper zone of 10 cuts an earlier lower zone of 10 to 4. With 15 members there is
// no room for a second master, and the other zone ends.
const RpnCase rpnCases[] = {
    { "LowerZoneFromChannelOne", rpn (1, 6, 15), { 15, 48, 2 }, none },
    { "UpperZoneFromChannelSixteen", rpn (16, 6, 7), none, { 7, 48, 2 } },
    { "ConfigurationOnAnyOtherChannelIsNone", rpn (5, 6, 7), none, none },
    { "SixteenMembersAreNoConfiguration", rpn (1, 6, 16), none, none },
    { "ZeroMembersRemoveTheZone", rpn (1, 6, 9) + rpn (1, 6, 0), none, none },
    { "ANewZoneShrinksTheOtherToFourteenMembersBetweenThem", rpn (1, 6, 10) + rpn (16, 6, 10), { 4, 48, 2 }, { 10, 48, 2 } },
    { "FifteenMembersEndTheOtherZone", rpn (16, 6, 3) + rpn (1, 6, 15), { 15, 48, 2 }, none },
    { "RangeOnAMemberChannelSetsAllMembers", rpn (1, 6, 15) + rpn (9, 0, 24), { 15, 24, 2 }, none },
    { "RangeOnTheMasterChannelSetsTheMasters", rpn (16, 6, 4) + rpn (16, 0, 12), none, { 4, 48, 12 } },
    { "RangeOutsideTheZonesChangesNothing", rpn (1, 6, 3) + rpn (9, 0, 24), { 3, 48, 2 }, none },
    { "RangeBeforeAnyZoneIsForgotten", rpn (1, 0, 12) + rpn (1, 6, 15), { 15, 48, 2 }, none },
    { "ConfigurationPutsTheRangesBack", rpn (1, 6, 15) + rpn (2, 0, 12) + rpn (1, 0, 7) + rpn (1, 6, 15), { 15, 48, 2 }, none },
    { "RangesStopAtNinetySixSemitones", rpn (1, 6, 15) + rpn (2, 0, 127), { 15, 96, 2 }, none },
    // The cents of a range sent before its semitones (data entry LSB, then MSB) are left out.
    { "FineValueBeforeCoarseCountsOnlyTheCoarse",
      rpn (1, 6, 15) + std::vector<Controller> { { 2, 101, 0 }, { 2, 100, 0 }, { 2, 38, 50 }, { 2, 6, 24 } }, { 15, 24, 2 }, none },
    // An LSB left over from an earlier entry must not turn the next MSB into a 14-bit value.
    { "LeftOverFineValueLeavesTheCoarse",
      rpn (1, 6, 15) + std::vector<Controller> { { 2, 101, 0 }, { 2, 100, 0 }, { 2, 6, 24 }, { 2, 38, 0 }, { 2, 6, 36 } }, { 15, 36, 2 }, none },
    { "NrpnSixIsNoConfiguration", std::vector<Controller> { { 1, 99, 0 }, { 1, 98, 6 }, { 1, 6, 15 } }, none, none },
    { "BrokenDataBytesAreNoMidi", std::vector<Controller> { { 1, 101, 0 }, { 1, 100, 6 }, { 1, 6, 143 } }, none, none },
};

class MpeRpn : public ::testing::TestWithParam<RpnCase>
{
};

void expectZone (const juce::MPEZone& zone, const ZoneExpectation& expected, const char* which)
{
    EXPECT_EQ (zone.numMemberChannels, expected.members) << which;
    EXPECT_EQ (zone.perNotePitchbendRange, expected.memberBend) << which;
    EXPECT_EQ (zone.masterPitchbendRange, expected.masterBend) << which;
}
} // namespace

TEST_P (MpeRpn, SetsTheZonesAsMpeSays)
{
    const auto& c = GetParam();
    MpeZones zones;
    for (const auto& controller : c.controllers)
        zones.handleController (controller.channel, controller.number, controller.value);

    expectZone (zones.getLayout().lower, c.lower, "lower");
    expectZone (zones.getLayout().upper, c.upper, "upper");
    EXPECT_TRUE (zones.getLayout().lower.isLowerZone());
    EXPECT_TRUE (zones.getLayout().upper.isUpperZone());
}

INSTANTIATE_TEST_SUITE_P (Cases, MpeRpn, ::testing::ValuesIn (rpnCases), [] (const auto& info) { return std::string (info.param.name); });

TEST (MpeZones, SaysWhenTheLayoutChangedAndOnlyThen)
{
    MpeZones zones;
    const auto send = [&] (const std::vector<Controller>& controllers) {
        bool changed = false;
        // The call stands left of the ||, so that a change already seen can't short-circuit it and
        // keep later controllers from arriving.
        for (const auto& c : controllers)
            changed = zones.handleController (c.channel, c.number, c.value) || changed;
        return changed;
    };
    EXPECT_TRUE (send (rpn (1, 6, 15)));
    EXPECT_FALSE (send (rpn (1, 6, 15))) << "the same configuration again";
    EXPECT_TRUE (send (rpn (2, 0, 24)));
    // Channel 3 shares the range that channel 2 has just set for all members, so 24 is no news
    // here. The repeated configuration below does count, because it takes the range from 24 back
    // to 48.
    EXPECT_FALSE (send (rpn (3, 0, 24)));
    EXPECT_TRUE (send (rpn (1, 6, 15))) << "back to the default ranges";
    EXPECT_FALSE (send ({ { 1, 7, 100 }, { 2, 1, 64 } }));
}

TEST (MpeZones, ChannelsPlayTheirPartInTheirZone)
{
    MpeLayout layout;
    layout.configure (juce::MPEZone::Type::lower, 5);
    layout.configure (juce::MPEZone::Type::upper, 3);
    // Lower: master 1, members 2..6; upper: master 16, members 13..15; 7..12 outside.
    const int expectedRoles[17] = { 0, 2, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 5, 5, 5, 4 };
    // Indexed by channel: 0 is outside, 2 and 3 are the lower master and members, 4 and 5 the
    // upper ones. MIDI has no channel 0, so it must come out as outside.
    for (int channel = 0; channel <= 16; ++channel)
        EXPECT_EQ (layout.roleOf (channel), expectedRoles[channel]) << "channel " << channel;

    MpeZones zones;
    zones.setLayout (layout);
    EXPECT_TRUE (zones.isMasterChannel (1));
    EXPECT_TRUE (zones.isMemberChannel (6));
    EXPECT_FALSE (zones.isInZone (7));
    EXPECT_TRUE (zones.wheelReaches (1, 4)) << "the master's wheel moves its zone";
    EXPECT_FALSE (zones.wheelReaches (1, 14)) << "but not the other zone";
    EXPECT_FALSE (zones.wheelReaches (2, 3)) << "a member's wheel moves its own channel only";
    EXPECT_TRUE (zones.wheelReaches (16, 13));

    std::vector<int> channels;
    MpeZones::forEachChannel (layout.upper, [&] (int c) { channels.push_back (c); });
    EXPECT_EQ (channels, (std::vector<int> { 16, 15, 14, 13 }));
}

TEST (MpeZones, FifteenMembersOfTheUpperZoneReachChannelOne)
{
    MpeZones zones;
    for (const auto& c : rpn (16, 6, 15) + rpn (1, 0, 12))
        zones.handleController (c.channel, c.number, c.value);
    // Upper members run down from 15, so fifteen of them take channel 1, which would otherwise be
    // a lower zone's master.
    EXPECT_TRUE (zones.isMemberChannel (1));
    EXPECT_EQ (zones.getLayout().upper.perNotePitchbendRange, 12) << "RPN 0 on channel 1 is a member's";
}

TEST (MpeZones, BendsAreTheMembersWheelOverItsRangePlusTheMastersOverTheirs)
{
    MpeZones zones;
    zones.setLayout (MpeLayout::lowerZone (7));

    EXPECT_EQ (zones.bendOf (3, 8192), 0.0f);
    EXPECT_EQ (zones.bendOf (3, 0), -48.0f);
    EXPECT_EQ (zones.bendOf (3, 8192 + 4096), 24.0f);
    EXPECT_EQ (zones.bendOf (3, 32767), zones.bendOf (3, 16383)) << "broken wheel values bend no further";

    // Half of the upward travel is 4096 / 8192 * 48 = 24 semitones; the master's wheel, now at the
    // bottom, takes off 2 and leaves 22.
    zones.setWheel (1, 0);
    EXPECT_EQ (zones.bendOf (3, 8192 + 4096), 22.0f);
    EXPECT_EQ (zones.bendOf (1, 12345), -2.0f) << "a note on the master channel follows the master's wheel alone";

    // Outside the zones, and with no zones, the plain wheel's two semitones, to the last bit.
    MpeZones off;
    for (int wheel = 0; wheel < 16384; wheel += 7)
    {
        const float plain = PigSynthVoice::pitchWheelToSemitones (wheel);
        const float outside = zones.bendOf (12, wheel);
        const float none = off.bendOf (1, wheel);
        // Comparing bytes is stricter than ==, which would let -0.0 pass for 0.0. The master's
        // wheel is still at the bottom, so channel 12 must also ignore that.
        ASSERT_EQ (std::memcmp (&outside, &plain, sizeof (float)), 0) << wheel;
        ASSERT_EQ (std::memcmp (&none, &plain, sizeof (float)), 0) << wheel;
    }
}

TEST (MpeZones, LayoutsPackIntoBitsAndBackWhole)
{
    std::vector<MpeLayout> layouts { MpeLayout(), MpeLayout::lowerZone (15), MpeLayout::lowerZone (1) };
    MpeLayout both;
    both.configure (juce::MPEZone::Type::lower, 6);
    both.configure (juce::MPEZone::Type::upper, 8);
    // Six and eight members with two masters fill all 16 channels, so neither zone shrinks. A
    // range of 0 must come back as 0, not as the default.
    both.lower.perNotePitchbendRange = 96;
    both.upper.masterPitchbendRange = 0;
    layouts.push_back (both);

    for (const auto& layout : layouts)
        EXPECT_EQ (MpeLayout::unpacked (layout.packed()), layout) << layout.packed();
    EXPECT_NE (MpeLayout::lowerZone (15).packed(), MpeLayout().packed());
    EXPECT_FALSE (MpeLayout::unpacked (MpeLayout().packed()).isActive());
}

TEST (MpeZones, PressureWaitsOnlyOnChannelsThatKeepTheirPart)
{
    MpeZones zones;
    zones.setLayout (MpeLayout::lowerZone (15));
    zones.setWaitingPressure (4, 90);
    zones.setWaitingPressure (9, 30);
    EXPECT_EQ (zones.getWaitingPressure (4), 90);

    // Members shrink from channels 2..16 to 2..6, so 4 keeps its pressure and 9 loses it, -1
    // meaning that none waits. Reading doesn't use a value up: channel 4 is read twice.
    zones.setLayout (MpeLayout::lowerZone (5));
    EXPECT_EQ (zones.getWaitingPressure (4), 90) << "still a member";
    EXPECT_EQ (zones.getWaitingPressure (9), -1) << "no member any more";
}
