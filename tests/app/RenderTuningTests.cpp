// The renderer's tunings: --scl and --kbm, and the tuning messages of a MIDI file.

#include "support/MeasuredPitch.h"
#include "support/ProcessorFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"
#include "tools/render/RenderTool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace testing_support;

namespace
{
// Each test writes its scale, mapping, state or MIDI files into a folder of its own, runs the
// renderer on them in this process, and then checks the error text or the pitch measured in the
// WAV.
class RenderTuning : public ::testing::Test
{
protected:

    // Returns the full path, so a call can stand right inside an argument list. The size is passed
    // along, so zero bytes in the content are kept.
    std::string write (const char* name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file.getFullPathName().toStdString();
    }

    std::string path (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    struct Run
    {
        int exitCode;
        std::string out, err;
    };

    // Takes the arguments by value; the pointers in argv refer to this copy, which lives until the
    // call has returned.
    static Run run (std::vector<std::string> arguments)
    {
        std::vector<const char*> argv { "borstenharfe-render" };
        for (const auto& a : arguments)
            argv.push_back (a.c_str());
        std::ostringstream out, err;
        const int code = render::runRenderTool (static_cast<int> (argv.size()), argv.data(), out, err, false);
        return { code, out.str(), err.str() };
    }

    // One channel is enough to measure a pitch or to compare two renders of the same notes.
    std::vector<float> leftChannel (const char* name) const
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (folder.getChildFile (name).createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        // Copies the samples out, as the buffer ends with this function.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    TemporaryFolder temporary { "borstenharfe-tuning-test" };
    const juce::File& folder = temporary.folder;
};

// The recorded pig fully tuned to the key, held two seconds, without the room.
const std::vector<std::string> tunedKey { "--set", "source=1", "--set", "tune=1", "--set", "stall=0", "--tail", "0" };

// The distance from the expected frequency in cents, 1200 to the octave: 0 is exact, above 0 is
// sharp, and 100 is an equal-tempered semitone.
double centsOff (const std::vector<float>& sound, double expected)
{
    // 48000 has to match the rate the tool renders at when no --sample-rate is given, or the
    // measured pitch would be off by the ratio of the two.
    return 1200.0 * std::log2 (measuredFrequency (sound, 48000.0, expected, 0.5, 1.2) / expected);
}
} // namespace

TEST_F (RenderTuning, BadScalaFilesExitWithTwoAndOneLineNamingFileAndLine)
{
    // A valid scale, so that in the case using it the error can only come from the mapping.
    const auto good = write ("gut.scl", equalDivisionsText (19));
    const struct
    {
        std::vector<std::string> arguments;
        std::string line; // the whole error line
    } cases[] = {
        { { "--scl", write ("kaputt.scl", "kaputt\n 2\n 3/2\n -2/1\n") }, "--scl " + path ("kaputt.scl") + ": line 4: a ratio must be above zero" },
        { { "--scl", write ("binaer.scl", std::string ("\x7f" "ELF\x02\x01\x01\0\0\0", 10)) }, "--scl " + path ("binaer.scl") + ": line 1: control characters: not a text file" },
        { { "--scl", write ("riesig.scl", "r\n1\n2/1\n" + std::string (2 << 20, '!')) }, "--scl " + path ("riesig.scl") + ": larger than 1 MB" },
        { { "--scl", write ("zu-viele.scl", "viele\n5000\n") }, "--scl " + path ("zu-viele.scl") + ": line 2: more than 4096 degrees" },
        { { "--scl", path ("fehlt.scl") }, "--scl " + path ("fehlt.scl") + ": no such file" },
        { { "--scl", good, "--kbm", write ("x.kbm", "2\n0\n127\n60\n61\n440\n2\n0\nx\n") }, "--kbm " + path ("x.kbm") + ": line 5: the reference key is unmapped (x)" },
        { { "--kbm", write ("kurz.kbm", "12\n0\n127\n") }, "--kbm " + path ("kurz.kbm") + ": line 3: ends before the middle key" },
    };

    for (const auto& c : cases)
    {
        // A copy, completed with a valid note and output path so that the tuning file stays the
        // only fault.
        auto arguments = c.arguments;
        arguments.insert (arguments.end(), { "--note", "60", path ("out.wav") });
        const auto result = run (arguments);
        EXPECT_EQ (result.exitCode, 2);
        EXPECT_EQ (result.err, "borstenharfe-render: error: " + c.line + "\n");
        EXPECT_TRUE (result.out.empty());
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

TEST_F (RenderTuning, SclAndKbmTuneTheKeysAsAStateWithTheSameTuningDoes)
{
    const auto scale = write ("ptolemy.scl", justMajorText);
    const auto mapping = write ("white.kbm", whiteKeysText);
    auto arguments = tunedKey;
    arguments.insert (arguments.end(), { "--note", "64:100:0:2", "--scl", scale, "--kbm", mapping, path ("files.wav") });
    ASSERT_EQ (run (arguments).exitCode, 0);
    // Compares against a frequency computed for the key, so the files are checked on their own
    // before the state is held against them.
    EXPECT_LT (std::abs (centsOff (leftChannel ("files.wav"), justMajorFrequency (64))), 1.0);

    // The same two texts go through the processor's own tuning and into a saved state. Rendered
    // from that state, the key must give the same samples as from the files, not merely the same
    // pitch.
    BorstenharfeProcessor tuned;
    ASSERT_FALSE (tuned.getTuning().loadScale (justMajorText, "ptolemy.scl"));
    ASSERT_FALSE (tuned.getTuning().loadMapping (whiteKeysText, "white.kbm"));
    const auto blob = saveState (tuned);
    const auto state = write ("tuned.state", std::string (static_cast<const char*> (blob.getData()), blob.getSize()));
    arguments = tunedKey;
    arguments.insert (arguments.end(), { "--note", "64:100:0:2", "--state", state, path ("state.wav") });
    ASSERT_EQ (run (arguments).exitCode, 0);
    EXPECT_EQ (leftChannel ("state.wav"), leftChannel ("files.wav"));

    // A black key is unmapped: it does not sound.
    arguments = tunedKey;
    arguments.insert (arguments.end(), { "--note", "63:100:0:1", "--scl", scale, "--kbm", mapping, path ("black.wav") });
    const auto silent = run (arguments);
    // A key without a pitch is no error: the run succeeds and its report shows a peak of zero.
    ASSERT_EQ (silent.exitCode, 0);
    EXPECT_NE (silent.out.find ("peak 0.0000"), std::string::npos) << silent.out;
}

TEST_F (RenderTuning, AMidiFilesTuningMessagesRetuneItsNotes)
{
    // A dump tuning every key to 19 equal steps, then key 79, an octave above key 60 there.
    juce::MidiMessageSequence track;
    // Key 79 gets 60 + 19 * 12 / 19 = 72, the pitch of the C above middle C. Without the dump it
    // would sound seven semitones higher.
    const auto dump = bulkTuningDump ([] (int key) { return 60.0 + (key - 60) * 12.0 / 19.0; });
    // Stands at tick 0, a beat before the note, so the tuning is in place when the note starts.
    track.addEvent (juce::MidiMessage (dump.data(), static_cast<int> (dump.size()), 0.0));
    track.addEvent (juce::MidiMessage::noteOn (1, 79, static_cast<juce::uint8> (100)), 480.0);
    // Four beats after the note-on. The file sets no tempo, so the MIDI default of 120 bpm applies
    // and the note lasts two seconds.
    track.addEvent (juce::MidiMessage::noteOff (1, 79), 480.0 * 5);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    const auto file = folder.getChildFile ("neunzehn.mid");
    {
        // The inner scope closes the stream, so the file is completely written before the tool
        // opens it.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    auto arguments = tunedKey;
    arguments.insert (arguments.end(), { "--midi", file.getFullPathName().toStdString(), path ("midi.wav") });
    const auto result = run (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.err;
    auto sound = leftChannel ("midi.wav");
    // Drops the 0.5 s of silence, 24000 samples, so the measured stretch counts from the start of
    // the note.
    sound.erase (sound.begin(), sound.begin() + 24000); // the note starts after one beat at 120 bpm
    EXPECT_LT (std::abs (centsOff (sound, 2.0 * middleC)), 1.0);
}
