// The MPE zones in the state: written only while a zone plays, read back whole, and a state that
// cannot be read leaves them as they were.

#include "support/ProcessorFixture.h"
#include "support/TimedMidi.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

using namespace testing_support;

namespace
{
// Both the declaration and the line breaks are dropped, so the tests can match whole elements as
// plain substrings or as the end of the text. A block that does not unpack to XML gives an empty
// string.
juce::String xmlOf (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
}

void load (BorstenharfeProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// The gain of -6 is a marker: a new processor has 0 dB, so reading -6 afterwards shows that the
// document was accepted, whatever became of its MPE part. The fragment goes in as raw text, so it
// may be empty, malformed or two elements in a row.
juce::MemoryBlock stateWithElement (const char* mpeElement)
{
    return stateBlobFromText (std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><BORSTENHARFE>"
                                           "<PARAM id=\"gain\" value=\"-6\"/>")
                              + mpeElement + "</BORSTENHARFE>");
}

// Both zones, with ranges of their own.
MpeLayout bothZones()
{
    // Six lower and eight upper members plus the two master channels use exactly the sixteen MIDI
    // channels. Each zone gets one range that differs from the defaults of 48 and 2, and not the
    // same one, so mixing up zones or ranges on the way through the state would show.
    MpeLayout layout;
    layout.configure (juce::MPEZone::Type::lower, 6);
    layout.configure (juce::MPEZone::Type::upper, 8);
    layout.lower.perNotePitchbendRange = 24;
    layout.upper.masterPitchbendRange = 12;
    return layout;
}
} // namespace

TEST (MpeState, OnlyWhileAZonePlaysTheStateCarriesAnMpeElement)
{
    BorstenharfeProcessor processor;
    // Saved before any zone was set, this is the byte-for-byte reference for the last check.
    const auto without = saveState (processor);
    EXPECT_FALSE (xmlOf (without).contains ("MPE"));

    processor.setMpeLayout (MpeLayout::lowerZone (15));
    const auto with = xmlOf (saveState (processor));
    // Matching the end of the text also fixes the place of the element: it is the last child of
    // the root.
    EXPECT_TRUE (with.endsWith ("<MPE lowerZone=\"15\" lowerMemberBend=\"48\" lowerMasterBend=\"2\"/></BORSTENHARFE>")) << with;

    processor.setMpeLayout ({});
    EXPECT_EQ (saveState (processor), without) << "switched off again, the state is a fresh one's to the byte";
}

TEST (MpeState, ZonesComeBackWholeAndSaveToTheSameBytes)
{
    BorstenharfeProcessor processor, other;
    processor.setMpeLayout (bothZones());
    const auto saved = saveState (processor);
    EXPECT_TRUE (xmlOf (saved).contains ("<MPE lowerZone=\"6\" lowerMemberBend=\"24\" lowerMasterBend=\"2\" upperZone=\"8\" "
                                         "upperMemberBend=\"48\" upperMasterBend=\"12\"/>"))
        << xmlOf (saved);

    load (other, saved);
    EXPECT_EQ (other.getMpeLayout(), bothZones());
    // Equal layouts alone would not show a change in attribute order or number format; equal bytes
    // do.
    EXPECT_EQ (saveState (other), saved);

    // The element is read, not kept among the unknown content: without zones it is gone.
    other.setMpeLayout ({});
    EXPECT_FALSE (xmlOf (saveState (other)).contains ("MPE"));
}

// What RPN 6 and RPN 0 in the MIDI set is what the next save writes.
TEST (MpeState, ZonesSetByMidiAreSaved)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::vector<TimedMessage> messages;
    // Each setting is an RPN: controllers 101 and 100 select the parameter, then controller 6
    // carries the value. The order matters: RPN 6 on channel 16 first gives the upper zone three
    // members, channels 13 to 15, and only then is channel 14 a member whose RPN 0 sets the
    // members' bend range to 60.
    for (const auto& [channel, parameter, value] : { std::tuple { 16, 6, 3 }, std::tuple { 14, 0, 60 } })
        for (const int number : { 101, 100, 6 })
            messages.push_back ({ 0.001, juce::MidiMessage::controllerEvent (channel, number, number == 6 ? value : (number == 100 ? parameter : 0)) });
    renderTimed (processor, messages, 0.01, 48000.0, 256);

    // A zone that does not play writes no attributes, so nothing about the lower one appears.
    EXPECT_TRUE (xmlOf (saveState (processor)).contains ("<MPE upperZone=\"3\" upperMemberBend=\"60\" upperMasterBend=\"2\"/>"));
}

TEST (MpeState, AStateWithoutTheElementPlaysNoZones)
{
    BorstenharfeProcessor processor, fresh;
    processor.setMpeLayout (MpeLayout::lowerZone (15));
    // An absent element is a valid way of saying "no zones", so it clears the layout, unlike an
    // unreadable one, which leaves it alone.
    load (processor, stateWithElement (""));
    EXPECT_FALSE (processor.getMpeLayout().isActive());
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f);
}

// A well-formed state whose MPE element cannot be read loads its parameters and leaves the zones as
// they were.
TEST (MpeState, AnElementThatCannotBeReadLeavesTheZonesAsTheyWere)
{
    // Sizes outside 0 to 15, anything but plain digits, a number beyond int and a bend above 96
    // semitones are all refused. Two zones of ten would need 22 channels with their masters. Two
    // elements are refused even when they agree.
    const char* elements[] = {
        "<MPE lowerZone=\"16\"/>",
        "<MPE lowerZone=\"-1\"/>",
        "<MPE lowerZone=\"1.5\"/>",
        "<MPE lowerZone=\" 7\"/>",
        "<MPE lowerZone=\"\"/>",
        "<MPE lowerZone=\"0x7\"/>",
        "<MPE lowerZone=\"99999999999\"/>",
        "<MPE upperZone=\"7\" upperMemberBend=\"97\"/>",
        "<MPE lowerZone=\"7\" lowerMasterBend=\"two\"/>",
        "<MPE lowerZone=\"10\" upperZone=\"10\"/>",
        "<MPE lowerZone=\"7\"/><MPE lowerZone=\"7\"/>",
    };
    for (const auto* element : elements)
    {
        BorstenharfeProcessor processor;
        // Starting with zones switched on tells "left as they were" apart from "cleared".
        processor.setMpeLayout (bothZones());
        load (processor, stateWithElement (element));
        EXPECT_EQ (processor.getMpeLayout(), bothZones()) << element;
        EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f) << element;

        // Nothing of it stays in the state either.
        processor.setMpeLayout ({});
        EXPECT_FALSE (xmlOf (saveState (processor)).contains ("MPE")) << element;
    }
}

TEST (MpeState, MissingRangesAreTheDefaultsAndUnknownAttributesAreLeftAside)
{
    BorstenharfeProcessor processor;
    load (processor, stateWithElement ("<MPE upperZone=\"4\" colour=\"pink\"/>"));
    MpeLayout expected;
    expected.configure (juce::MPEZone::Type::upper, 4);
    EXPECT_EQ (processor.getMpeLayout(), expected);

    // The upper zone from the load before is still playing here, so this also shows that a
    // readable element replaces the whole layout and does not merge into it.
    load (processor, stateWithElement ("<MPE lowerZone=\"0\" lowerMemberBend=\"12\"/>"));
    EXPECT_FALSE (processor.getMpeLayout().isActive()) << "a zone of no members is none";
}
