// The tuning in the saved state: the files' texts and the keys MIDI retuned, written only when the
// tuning is not equal temperament, read quietly.

#include "support/ProcessorFixture.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
// Drops the eight bytes before the XML and the one after it: a blob of 109 bytes gives at most 100
// characters. The blob must hold at least nine bytes, as the size is unsigned and would wrap.
juce::String stateText (const juce::MemoryBlock& blob)
{
    return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8), blob.getSize() - 9);
}

void loadState (BorstenharfeProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

// What every key plays once the tuning has reached the audio thread.
std::vector<float> playedPitches (BorstenharfeProcessor& processor)
{
    // Prepares the processor anew and renders one empty block, because the table read below is the
    // audio side's and not the one the loaders write to. Calling this therefore restarts playback
    // in the processor it is given.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    const auto& keys = *processor.getSharedControls().tuning;
    std::vector<float> pitches;
    for (int key = 0; key < 128; ++key)
        pitches.push_back (keys.sounds[key] ? keys.pitch[key] : -1.0f);
    return pitches;
}

// A state with this XML inside "BORSTENHARFE", beside the parameters of a fresh processor.
juce::MemoryBlock stateWith (const juce::String& tuningXml)
{
    // The element goes in just before the closing tag, leaving the parameters as a fresh processor
    // writes them. The text is then packed into a blob again, since the loader takes no bare XML.
    BorstenharfeProcessor fresh;
    auto text = stateText (saveState (fresh));
    return stateBlobFromXml (text.replace ("</BORSTENHARFE>", tuningXml + "</BORSTENHARFE>"));
}

// A .scl text in Latin-1, as older Scala files are.
const std::string latinScale = "! ptolemaeisch.scl\nPtolem\xe4isch, rein\n 7\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n";
} // namespace

TEST (TuningState, EqualTemperamentWritesTodaysBytes)
{
    BorstenharfeProcessor fresh, tunedAndBack;
    const auto today = saveState (fresh);
    EXPECT_FALSE (stateText (today).contains ("TUNING"));

    ASSERT_FALSE (tunedAndBack.getTuning().loadScale (equalDivisionsText (19), "19edo.scl"));
    ASSERT_FALSE (tunedAndBack.getTuning().loadMapping (whiteKeysText, "white.kbm"));
    // Shows that the loaded files did reach the state, so the equality after going back means they
    // were removed again.
    EXPECT_TRUE (stateText (saveState (tunedAndBack)).contains ("<TUNING"));
    tunedAndBack.getTuning().backToEqualTemperament();
    // Byte equality also rules out a leftover file name or an empty element.
    EXPECT_EQ (saveState (tunedAndBack), today);
    EXPECT_EQ (playedPitches (tunedAndBack), playedPitches (fresh));
}

TEST (TuningState, KeepsTheFilesTextsAndTheKeysMidiRetuned)
{
    BorstenharfeProcessor first;
    ASSERT_FALSE (first.getTuning().loadScale (latinScale, "ptolemaeisch.scl"));
    ASSERT_FALSE (first.getTuning().loadMapping (whiteKeysText, "weiss.kbm"));

    // A real-time tuning message retunes a black key, which the mapping left silent, and the top key
    // as high as the message reaches.
    first.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // 127 + 16382/16384 is the top because the MIDI Tuning Standard reserves the highest code for
    // "no change". Both pitches fit a float exactly, so they can be compared without tolerance
    // below.
    const auto change = singleNoteTuningChange (true, { { 61, 61.25 }, { 127, 127.0 + 16382.0 / 16384.0 } });
    midi.addEvent (change.data(), static_cast<int> (change.size()), 10);
    first.processBlock (buffer, midi);

    const auto blob = saveState (first);
    const auto xml = juce::parseXML (stateText (blob));
    ASSERT_NE (xml, nullptr);
    const auto* tuning = xml->getChildByName ("TUNING");
    ASSERT_NE (tuning, nullptr);
    EXPECT_EQ (tuning->getStringAttribute ("scale"), juce::String::fromUTF8 (u8"! ptolemaeisch.scl\nPtolemäisch, rein\n 7\n 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n"))
        << "the text itself, not a path; Latin-1 read as such";
    EXPECT_EQ (tuning->getStringAttribute ("scaleFile"), "ptolemaeisch.scl");
    EXPECT_EQ (tuning->getStringAttribute ("mapping"), whiteKeysText);
    // Only the two keys that MIDI retuned are listed; the others follow from the scale and the
    // mapping.
    EXPECT_EQ (tuning->getNumChildElements(), 2);
    EXPECT_EQ (tuning->getChildElement (0)->getStringAttribute ("note"), "61");
    EXPECT_EQ (tuning->getChildElement (0)->getDoubleAttribute ("pitch"), 61.25);
    // The scale's line breaks are escaped inside the attribute and come back when the XML is
    // parsed, as the comparison above shows.
    EXPECT_FALSE (stateText (blob).containsChar ('\n')) << "the state stays on one line";

    BorstenharfeProcessor second;
    loadState (second, blob);
    EXPECT_EQ (second.getTuning().scaleDescription(), juce::String::fromUTF8 (u8"Ptolemäisch, rein"));
    EXPECT_EQ (second.getTuning().mappingFileName(), "weiss.kbm");
    EXPECT_EQ (second.getTuning().numKeysRetunedByMidi(), 2);
    // The save comes before the pitches are played, so it shows what loading alone restored.
    EXPECT_EQ (saveState (second), blob) << "saved again, byte for byte";

    const auto pitches = playedPitches (second);
    EXPECT_EQ (pitches, playedPitches (first));
    EXPECT_EQ (pitches[61], 61.25f);
    EXPECT_EQ (pitches[127], 127.0f + 16382.0f / 16384.0f);
    // Key 63 is a black key that no message touched, so the mapping keeps it silent, while key 61
    // beside it sounds.
    EXPECT_EQ (pitches[63], -1.0f);
    // This pitch comes from ratio arithmetic and not from a message, hence the small tolerance.
    EXPECT_NEAR (pitches[69], 69.0f, 1e-5f);
}

TEST (TuningState, AStateWithoutTuningIsEqualTemperament)
{
    BorstenharfeProcessor old, tuned;
    setValue (old, "gain", -6.0f);
    const auto olderState = saveState (old);

    ASSERT_FALSE (tuned.getTuning().loadScale (equalDivisionsText (19), "19edo.scl"));
    // The 19-step scale is loaded first, so the missing element has to undo a tuning actively
    // rather than leave a default in place.
    loadState (tuned, olderState);
    EXPECT_TRUE (tuned.getTuning().isEqualTemperament());
    EXPECT_EQ (rawValue (tuned, "gain"), -6.0f);
    EXPECT_EQ (saveState (tuned), olderState);
}

TEST (TuningState, AMalformedElementLeavesTheTuningAndLoadsTheRest)
{
    // In these texts &#10; is a line break, so one attribute holds a whole file. The mapping
    // starts its pattern at key 60 with two entries, 0 and x: key 61, its reference key, falls on
    // the x and has no pitch to anchor to 440 Hz.
    const std::pair<const char*, juce::String> malformed[] = {
        { "scale with a zero ratio", "<TUNING scale=\"z&#10;2&#10;0/1&#10;2/1\"/>" },
        { "scale with binary junk", "<TUNING scale=\"j&#10;1&#10;2/1&#1;\"/>" },
        { "mapping whose reference key is unmapped", "<TUNING mapping=\"2&#10;0&#10;127&#10;60&#10;61&#10;440&#10;2&#10;0&#10;x\"/>" },
        { "key outside the keyboard", "<TUNING><KEY note=\"128\" pitch=\"60\"/></TUNING>" },
        { "key that is no number", "<TUNING><KEY note=\"sixty\" pitch=\"60\"/></TUNING>" },
        { "pitch beyond the reach of tuning messages", "<TUNING><KEY note=\"60\" pitch=\"130\"/></TUNING>" },
        { "pitch that is no number", "<TUNING><KEY note=\"60\" pitch=\"nan\"/></TUNING>" },
        { "pitch missing", "<TUNING><KEY note=\"60\"/></TUNING>" },
    };

    for (const auto& [name, element] : malformed)
    {
        SCOPED_TRACE (name);
        BorstenharfeProcessor processor;
        ASSERT_FALSE (processor.getTuning().loadScale (equalDivisionsText (19), "19edo.scl"));
        // Both the saved bytes and the played pitches are taken before the load, so a half-applied
        // element would show in either.
        const auto before = saveState (processor);
        const auto pitchesBefore = playedPitches (processor);

        auto blob = stateWith (element);
        // The gain changes too: the parameters of a state load whatever its tuning says.
        blob = stateBlobFromXml (stateText (blob).replace ("id=\"gain\" value=\"0.0\"", "id=\"gain\" value=\"-3.0\""));
        loadState (processor, blob);
        EXPECT_EQ (rawValue (processor, "gain"), -3.0f);
        EXPECT_EQ (playedPitches (processor), pitchesBefore);
        // The gain was meant to change; setting it back leaves the tuning as the only thing that
        // could make the bytes differ.
        setValue (processor, "gain", 0.0f);
        EXPECT_EQ (saveState (processor), before);
    }
}

TEST (TuningState, OfSeveralElementsTheLastCounts)
{
    BorstenharfeProcessor processor;
    loadState (processor, stateWith ("<TUNING><KEY note=\"60\" pitch=\"61\"/></TUNING><TUNING><KEY note=\"60\" pitch=\"62\"/></TUNING>"));
    // Both elements are valid and name the same key, so 62 instead of 61 shows that the later one
    // wins.
    EXPECT_EQ (playedPitches (processor)[60], 62.0f);
    // The first and last places where the tag opens coincide, so the two elements read are not
    // written back as two.
    EXPECT_EQ (stateText (saveState (processor)).indexOf ("<TUNING"), stateText (saveState (processor)).lastIndexOf ("<TUNING"));
}
