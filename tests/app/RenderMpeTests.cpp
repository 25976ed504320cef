// The renderer's --mpe, and MIDI files whose RPN 6 and RPN 0 act as they stand.
#include "support/ProcessorFixture.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/RenderPlan.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// What one run of the renderer left behind. When the command line or the plan is refused, ok stays
// false and error holds the message.
struct Rendered
{
    bool ok = false;
    std::string error;
    std::vector<float> left;
    MpeLayout played;
};

// Goes the whole way from command line to samples, so that the options are tested as they are
// typed. The program name goes in front, where argv has it, and the output path at the end.
Rendered renderWith (std::vector<const char*> arguments)
{
    const auto output = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("borstenharfe-mpe.wav");
    const auto outputPath = output.getFullPathName().toStdString();
    arguments.insert (arguments.begin(), "borstenharfe-render");
    arguments.push_back (outputPath.c_str());
    const auto command = render::parseCommandLine (static_cast<int> (arguments.size()), arguments.data());
    Rendered result;
    if (! command.run)
    {
        result.error = command.message;
        return result;
    }

    BorstenharfeProcessor processor;
    const auto planned = render::makePlan (command.options, processor);
    result.error = planned.error;
    if (! planned.ok)
        return result;
    result.ok = render::renderPlan (planned.plan, processor, [&] (const juce::AudioBuffer<float>& block) {
                    // Strings the blocks together into one run of samples, so two renderings can
                    // be compared as a whole.
                    result.left.insert (result.left.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
                    return true;
                }).ok;
    // Read after rendering, so it includes a zone that the MIDI file itself set up on the way.
    result.played = processor.getMpeLayout();
    return result;
}

// Two notes on member channels with bends of their own, the second a third above the first.
juce::MidiMessageSequence memberNotes()
{
    juce::MidiMessageSequence notes;
    // 8192 is the wheel's centre, so this bends up by an eighth of the range. It stands at tick 0,
    // ahead of its note at tick 10.
    notes.addEvent (juce::MidiMessage::pitchWheel (2, 8192 + 1024), 0.0);
    notes.addEvent (juce::MidiMessage::noteOn (2, 60, static_cast<juce::uint8> (100)), 10.0);
    notes.addEvent (juce::MidiMessage::noteOn (3, 64, static_cast<juce::uint8> (100)), 10.0);
    notes.addEvent (juce::MidiMessage::channelPressureChange (3, 40), 200.0);
    // Bends the second note while it sounds, by (2000 - 8192) / 8192, about three quarters of the
    // range down. The first note is to stay where it is.
    notes.addEvent (juce::MidiMessage::pitchWheel (3, 2000), 300.0);
    notes.addEvent (juce::MidiMessage::noteOff (2, 60), 480.0);
    notes.addEvent (juce::MidiMessage::noteOff (3, 64), 480.0);
    return notes;
}

std::string writeMidi (const char* name, const juce::MidiMessageSequence& track)
{
    juce::MidiFile file;
    // Without a tempo event a MIDI file runs at 120 beats a minute, so the notes' end at tick 480
    // comes after half a second.
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
    // JUCE's FileOutputStream adds to the end of a file that exists, so one left from an earlier
    // run has to go first.
    path.deleteFile();
    juce::FileOutputStream out (path);
    file.writeTo (out, 1);
    return path.getFullPathName().toStdString();
}

bool same (const std::vector<float>& a, const std::vector<float>& b)
{
    // Bit for bit, with no tolerance. The sizes are compared first, which keeps memcmp inside both
    // buffers.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

TEST (RenderMpe, MpeSwitchesTheLowerZoneOnAfterTheState)
{
    const auto plain = renderWith ({ "--note", "60:100:0:0.2", "--tail", "0.1" });
    // The preset is a state without an active zone, so the zone found afterwards shows that --mpe
    // acts after the state is loaded.
    const auto mpe = renderWith ({ "--preset", "Alter Eber", "--mpe", "--note", "60:100:0:0.2", "--tail", "0.1" });
    ASSERT_TRUE (plain.ok && mpe.ok) << plain.error << mpe.error;
    EXPECT_FALSE (plain.played.isActive());
    EXPECT_EQ (mpe.played, MpeLayout::lowerZone (15));
}

TEST (RenderMpe, MemberChannelsOfAMidiFileBendAndPressTheirNotesOnlyWithMpe)
{
    const auto midi = writeMidi ("borstenharfe-members.mid", memberNotes());
    const auto plain = renderWith ({ "--midi", midi.c_str(), "--tail", "0.2" });
    const auto mpe = renderWith ({ "--midi", midi.c_str(), "--tail", "0.2", "--mpe" });
    ASSERT_TRUE (plain.ok && mpe.ok);
    EXPECT_FALSE (same (plain.left, mpe.left));

    // A file that configures the zone itself, before its notes, plays as with --mpe.
    auto configured = memberNotes();
    // These messages share tick 0 with the first bend and so come before both notes at tick 10.
    for (const auto& m : juce::MPEMessages::setLowerZone (15))
        configured.addEvent (m.getMessage(), 0.0);
    configured.sort();
    // The path's temporary string lives until the end of this whole statement, so the pointer
    // taken from it holds throughout renderWith.
    const auto itself = renderWith ({ "--midi", writeMidi ("borstenharfe-configured.mid", configured).c_str(), "--tail", "0.2" });
    ASSERT_TRUE (itself.ok);
    EXPECT_EQ (itself.played, MpeLayout::lowerZone (15));
    EXPECT_TRUE (same (itself.left, mpe.left));
}
