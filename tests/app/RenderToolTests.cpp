/*
 * Runs the command line renderer inside the test process and judges it by its exit status, its two
 * text streams and the WAV files it leaves behind. runTool makes the call; readHeader, readWav,
 * firstSoundingSample and peakOf then turn a written file into numbers to compare. Where the right
 * sound cannot be given as a number, a test renders twice and compares the two results, so no
 * reference audio is stored. The fixture gives each test a folder of its own, which is why exact
 * counts of the files in it mean something.
 */
#include "app/FactorySounds.h"
#include "support/ProcessorFixture.h"
#include "support/TemporaryFolder.h"
#include "tools/render/RenderTool.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
struct ToolRun
{
    // Neither 0 nor 2, the statuses the tests expect, so a run that was not filled in cannot pass
    // for a result.
    int exitCode = -1;
    std::string out, err;
};

// Calls the tool's entry point directly instead of starting a program, so string streams can catch
// both outputs, and returns them with the status as plain values.
ToolRun runTool (const std::vector<std::string>& arguments)
{
    // The program name stands where main() would find it in argv[0], so the count handed on is one
    // more than the number of arguments.
    std::vector<const char*> argv { "borstenharfe-render" };
    // The array holds pointers into the caller's strings, so the loop variable must stay a
    // reference: a copy would die at the end of its pass and leave a dangling pointer.
    for (const auto& a : arguments)
        argv.push_back (a.c_str());

    std::ostringstream out, err;
    ToolRun run;
    run.exitCode = render::runRenderTool (static_cast<int> (argv.size()), argv.data(), out, err, false);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A fresh, empty folder per test, removed afterwards.
class RenderTool : public ::testing::Test
{
protected:
    std::string path (const char* name) const { return folder.getChildFile (name).getFullPathName().toStdString(); }

    // Must stay above the reference below. Members are initialised in the order they are declared,
    // and that reference binds to a member of this object.
    testing_support::TemporaryFolder temporary { "borstenharfe-render-test" };
    const juce::File& folder = temporary.folder;
};

struct WavHeader
{
    int formatTag = 0, channels = 0, sampleRate = 0, bitsPerSample = 0;
    // Stays -1 when no data chunk turns up, which keeps that case apart from a data chunk of zero
    // bytes.
    juce::int64 dataBytes = -1;
};

// Reads the RIFF chunks by hand, so the check does not lean on the writer's own reader.
WavHeader readHeader (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // The stream reads straight from the block without copying it, so the block has to outlive the
    // stream.
    juce::MemoryInputStream in (bytes, false);
    WavHeader header;
    // readInt() takes the bytes in little-endian order and the four letters are packed the same
    // way, so the comparison holds on machines of either byte order. An empty or unreadable file
    // gives 0 here and comes back as the untouched header.
    if (in.readInt() != juce::ByteOrder::littleEndianInt ("RIFF"))
        return header;
    // The overall size in the RIFF header is read past and not used; the walk below ends when the
    // stream does.
    in.readInt();
    if (in.readInt() != juce::ByteOrder::littleEndianInt ("WAVE"))
        return header;

    // Each pass takes one chunk: four letters, a size, then the content. Chunks other than the two
    // looked for are jumped over, so extra ones do no harm wherever they stand.
    while (! in.isExhausted())
    {
        const int id = in.readInt();
        // The size is an unsigned 32-bit number. Going through uint32 before widening keeps sizes
        // of 2 GB and more from turning negative.
        const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (in.readInt()));
        // RIFF pads chunks to an even length without counting the padding byte in the size: a
        // chunk of 5 bytes moves the position on by 6, one of 6 bytes also by 6.
        const auto next = in.getPosition() + size + (size & 1);
        if (id == juce::ByteOrder::littleEndianInt ("fmt "))
        {
            // The tag is unsigned too; widened straight from a short, values from 0x8000 on would
            // come out negative.
            header.formatTag = static_cast<juce::uint16> (in.readShort());
            header.channels = in.readShort();
            header.sampleRate = in.readInt();
            // The bytes per second and, on the next line, the bytes per frame stand between the
            // sample rate and the bit depth. They are read only to get past them.
            in.readInt();
            in.readShort();
            header.bitsPerSample = in.readShort();
        }
        else if (id == juce::ByteOrder::littleEndianInt ("data"))
        {
            // Takes the size the header claims, not the number of bytes that follow, so it is the
            // header itself that the tests compare with the expected length.
            header.dataBytes = size;
        }
        // Jumps to a position worked out from the chunk's start, so it does not matter how much of
        // the chunk was read: a format chunk with extra fields is left just as correctly as a data
        // chunk that was not read at all.
        in.setPosition (next);
    }
    return header;
}

// Reads a whole file into memory as floats, whatever its sample format, so that one set of helpers
// can measure f32, s24 and s16 files. A stream that the format does not recognise gives an empty
// buffer, which has no samples and a peak of 0.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat format;
    // The reader takes over the stream, hence release(); the final true has the stream deleted as
    // well if no reader can be made for it.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

// Time is the outer loop, so the result is the earliest frame in which either channel sounds, not
// the first hit in the left channel. The comparison is with exact zero: the faintest sample
// counts. A silent or empty buffer gives -1, which fails the lower bounds the tests set.
int firstSoundingSample (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (buffer.getSample (c, i) != 0.0f)
                return i;
    return -1;
}

// The largest absolute sample over the channels, with 1.0 as full scale; 0 for an empty buffer.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}

// The assertions need a function returning void. When one fails it leaves only this helper: the
// test is marked as failed but goes on to its next line.
void writeMidiFile (const juce::File& file, const juce::MidiFile& midi)
{
    // A FileOutputStream on an existing file starts at its end, so an old file would be added to
    // instead of replaced.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    // Type 1 keeps the tracks apart and plays them together, which the tempo test needs with its
    // tempo changes in one track and its note in another.
    ASSERT_TRUE (midi.writeTo (out, 1));
}
} // namespace

// Goes through one table of bad command lines. For each, the tool must end with status 2, print a
// single error line naming the culprit, print nothing on its normal output and leave no file
// behind.
TEST_F (RenderTool, BadArgumentsExitWithTwoAndWriteNothing)
{
    // Three files and a folder are set up here. They are the four entries counted at the end, so
    // adding a helper file means raising that count too.
    folder.getChildFile ("junk.mid").replaceWithText ("this is no MIDI file");
    folder.getChildFile ("junk.state").replaceWithText ("no state either");
    folder.getChildFile ("foreign.state").replaceWithData ("", 0);
    {
        juce::MemoryBlock foreign;
        // Correctly wrapped the way a processor's XML state is, but with another root tag. It
        // therefore gets further than junk.state, whose bytes are not even in that wrapping, and
        // has to be refused for its content.
        juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING_ELSE"), foreign);
        folder.getChildFile ("foreign.state").replaceWithData (foreign.getData(), foreign.getSize());
    }
    // A folder that bears the name of an output file, so the path exists but cannot be written as
    // a WAV.
    folder.getChildFile ("a-folder.wav").createDirectory();

    const auto out = path ("out.wav");
    struct Case
    {
        std::vector<std::string> arguments;
        std::string named; // the error line must name the bad argument
    };
    // Apart from the last few, the lines are complete except for one fault, so the error can have
    // only one cause. Key 128 and velocity 128 lie just above MIDI's 127, and in MIDI a note-on of
    // velocity 0 means note-off. Where a preset and a broken state file come together, the line
    // must name --preset. A bad --format is refused even when only a list is asked for, and an
    // output path alone is refused for want of a note.
    const Case cases[] = {
        { { "--note", "60", "--set", "loudness=3", out }, "loudness" },
        { { "--note", "60", "--set", "gain=6.5", out }, "gain" },
        { { "--note", "60", "--set", "gain=-24.1", out }, "gain" },
        { { "--note", "60", "--set", "call=4", out }, "call" },
        { { "--note", "60", "--set", "release=0", out }, "release" },
        { { "--note", "60", "--set", "age=loud", out }, "age" },
        { { "--note", "60", "--set", "gain", out }, "gain" },
        { { "--note", "128", out }, "--note" },
        { { "--note", "-1", out }, "--note" },
        { { "--note", "sixty", out }, "--note" },
        { { "--note", "60:0", out }, "velocity" },
        { { "--note", "60:128", out }, "velocity" },
        { { "--note", "60:100:-0.5", out }, "start" },
        { { "--note", "60:100:0:-1", out }, "length" },
        { { "--note", "60:100:0:1:9", out }, "--note" },
        { { "--note", "60", "--midi", path ("missing.mid"), out }, "--midi" },
        { { "--note", "60", "--midi", path ("junk.mid"), out }, "--midi" },
        { { "--note", "60", "--state", path ("missing.state"), out }, "--state" },
        { { "--note", "60", "--state", path ("junk.state"), out }, "--state" },
        { { "--note", "60", "--state", path ("foreign.state"), out }, "--state" },
        { { "--note", "60", "--preset", "Wildsau", out }, "--preset" },
        { { "--note", "60", "--preset", "", out }, "--preset" },
        { { "--note", "60", "--preset", "Alter Eber", "--state", path ("junk.state"), out }, "--preset" },
        { { "--note", "60", path ("no-such-folder/out.wav") }, "OUT.wav" },
        { { "--note", "60", path ("a-folder.wav") }, "OUT.wav" },
        { { "--note", "60", "/proc/borstenharfe.wav" }, "OUT.wav" },
        { { "--note", "60", "--sample-rate", "7999", out }, "--sample-rate" },
        { { "--note", "60", "--sample-rate", "384001", out }, "--sample-rate" },
        { { "--note", "60", "--sample-rate", "nan", out }, "--sample-rate" }, // strtod would take these
        { { "--note", "60", "--tail", "inf", out }, "--tail" },
        { { "--note", "60", "--tail", "0x10", out }, "--tail" },
        { { "--note", "60", "--block", "abc", out }, "--block" },
        { { "--list-presets", "--format", "s8" }, "--format" },
        { { "--note", "60", "--block", "0", out }, "--block" },
        { { "--note", "60", "--block", "65537", out }, "--block" },
        { { "--note", "60", "--channels", "3", out }, "--channels" },
        { { "--note", "60", "--format", "s8", out }, "--format" },
        { { "--note", "60", "--engine", "turbo", out }, "--engine" },
        { { "--note", "60", "--tail=-1", out }, "--tail" },
        { { "--note", "60", "--bogus", out }, "--bogus" },
        { { "--note", "60" }, "OUT.wav" },
        { { out }, "--note" },
    };

    for (const auto& c : cases)
    {
        // The arguments joined into one string, so that a failure inside the loop shows which
        // command line caused it.
        std::string line;
        for (const auto& a : c.arguments)
            line += a + " ";
        SCOPED_TRACE (line);

        const auto run = runTool (c.arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_NE (run.err.find (c.named), std::string::npos) << run.err;
        // Exactly one line break: neither a missing message nor a second line of usage text
        // passes.
        EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE (run.out.empty()) << run.out;
        // Looked at after each case, since they nearly all share this output name; a file that
        // appears is thus blamed on the case that made it.
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        EXPECT_FALSE (juce::File ("/proc/borstenharfe.wav").existsAsFile());
    }

    // Nothing else was left behind either (no half-written temporary files).
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 4);
}

// The state corpus (the engine tests' blobs, and what the fuzzer found) through --state: a blob the
// processor's screening takes renders; any other is refused with exit status 2 and one line naming
// the file and why. None crashes or hangs the renderer, as some once did.
TEST_F (RenderTool, EveryBlobOfTheStateCorpusRendersOrIsRefusedInOneLine)
{
    const auto corpus = juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("tests/engine/state-corpus");
    auto files = corpus.findChildFiles (juce::File::findFiles, true, "*");
    // The order in which a folder lists its files depends on the file system; sorting makes runs
    // go through the corpus in the same order.
    files.sort();
    // Without this a moved or empty corpus would leave the loop with nothing to do.
    ASSERT_GT (files.size(), 100) << corpus.getFullPathName();

    const auto out = path ("out.wav");
    int rendered = 0, refused = 0;
    for (const auto& file : files)
    {
        const auto name = file.getFullPathName().toStdString();
        SCOPED_TRACE (name);
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));
        // The processor's own screening supplies the expected verdict, and the tool then has to
        // agree with it. Which blobs are good is therefore not written down here, and a new file
        // in the corpus needs no entry in this test.
        const auto refusal = BorstenharfeProcessor::screenState (blob.getData(), static_cast<int> (blob.getSize())).refusal;

        // 5 ms of note and 5 ms of tail, 480 frames at 48 kHz in blocks of 64, keep the cost per
        // blob small while still running the processor with the loaded state.
        const auto run = runTool ({ "--note", "60:100:0:0.005", "--tail", "0.005", "--block", "64", "--state", name, out });
        if (refusal)
        {
            ++refused;
            EXPECT_EQ (run.exitCode, 2);
            EXPECT_EQ (run.err, "borstenharfe-render: error: --state " + name + ": " + englishReason (*refusal) + "\n");
            EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
        }
        else
        {
            ++rendered;
            EXPECT_EQ (run.exitCode, 0) << run.err;
            EXPECT_TRUE (folder.getChildFile ("out.wav").existsAsFile());
        }
        // Clears the way for the next blob, whose check for a missing or a present file would
        // otherwise see this one's output.
        folder.getChildFile ("out.wav").deleteFile();
    }
    // Puts the two counts into the test report, where a shift between them shows even while the
    // test passes.
    RecordProperty ("rendered", rendered);
    RecordProperty ("refused", refused);
    // Both branches above must have run at least once, or half of the test would have proved
    // nothing.
    EXPECT_GT (rendered, 0);
    EXPECT_GT (refused, 0);

    // The blobs that crashed or hung it: their XML never reaches the parser.
    for (const char* name : { "entity-naming-itself", "entities-naming-entities-grow", "processing-instruction-before-text",
                              "processing-instruction-truncated" })
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (corpus.getChildFile (juce::String (name) + ".bin").loadFileAsData (blob));
        EXPECT_EQ (BorstenharfeProcessor::screenState (blob.getData(), static_cast<int> (blob.getSize())).refusal,
                   StateRefusal::unsafeToParse)
            << name;
    }
}

TEST_F (RenderTool, ShortRenderWritesAWavOfTheRightShape)
{
    struct Case
    {
        const char* format;
        int channels;
        int formatTag, bits;
        double sampleRate;
    };
    // Format tag 3 is floating point and 1 is integer PCM. The three rows also vary the channel
    // count and the sample rate, so that a value fixed in the writer would show in at least one of
    // them.
    const Case cases[] = {
        { "f32", 2, 3, 32, 48000.0 },
        { "s24", 1, 1, 24, 44100.0 },
        { "s16", 2, 1, 16, 96000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        const auto out = folder.getChildFile (juce::String ("chord-") + c.format + ".wav");
        // Both notes end at 0.25 s (0.1 + 0.15 for the second), so the 0.25 s tail makes the file
        // 0.5 s long. A block of 333 divides none of the three lengths, so the last block is a
        // partial one and a length rounded up to whole blocks would be noticed.
        const auto run = runTool ({ "--note", "48:110:0:0.25", "--note", "60:90:0.1:0.15", "--tail", "0.25",
                                    "--sample-rate", juce::String (c.sampleRate).toStdString(), "--channels",
                                    std::to_string (c.channels), "--format", c.format, "--block", "333",
                                    out.getFullPathName().toStdString() });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_EQ (std::count (run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_NE (run.out.find ("2 notes"), std::string::npos) << run.out;

        // 24000, 22050 and 48000 frames for the three rows.
        const auto frames = static_cast<juce::int64> (0.5 * c.sampleRate);
        const auto header = readHeader (out);
        EXPECT_EQ (header.formatTag, c.formatTag);
        EXPECT_EQ (header.channels, c.channels);
        EXPECT_EQ (header.sampleRate, static_cast<int> (c.sampleRate));
        EXPECT_EQ (header.bitsPerSample, c.bits);
        // For the s24 row: 22050 frames * 1 channel * 24 bits / 8 = 66150 bytes.
        EXPECT_EQ (header.dataBytes, frames * c.channels * c.bits / 8);

        const auto audio = readWav (out);
        EXPECT_EQ (audio.getNumSamples(), frames);
        EXPECT_GT (peakOf (audio), 0.05f);
        // The upper bound says most for f32, where the file itself could hold samples beyond full
        // scale.
        EXPECT_LE (peakOf (audio), 1.0f);
    }
}

TEST_F (RenderTool, NotesStartAtTheirExactSampleInsideBlocks)
{
    const auto out = folder.getChildFile ("late.wav");
    // The note is due at sample 12000, which is offset 224 in its block (23 * 512 = 11776). A
    // start moved to a block edge would fall on 11776 or 12288, and both miss the range checked
    // below.
    const auto run = runTool ({ "--note", "60:100:0.25:0.5", "--tail", "0.5", "--block", "512", "--set", "stall=0",
                                out.getFullPathName().toStdString() });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto audio = readWav (out);
    EXPECT_EQ (audio.getNumSamples(), 60000); // note-off at 0.75 s, then 0.5 s of tail
    const int first = firstSoundingSample (audio);
    EXPECT_GE (first, 12000); // 0.25 s at 48 kHz, inside the 24th block
    // Two samples of slack, since a sound may begin with samples that are themselves zero.
    EXPECT_LE (first, 12002);
}

TEST_F (RenderTool, MidiFileFollowsItsTempoMapAcrossTracks)
{
    // 480 ticks a beat; 120 bpm for two beats (1 s), then 60 bpm: tick 1200 lies at 1.5 s.
    juce::MidiMessageSequence tempoTrack, noteTrack;
    // Tempo events give microseconds per beat: 500000 is 120 bpm, and the 1000000 at tick 960 is
    // 60 bpm.
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
    tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 960.0);
    // Tick 1200 is 240 ticks, half a beat, past the tempo change: 1 s + 0.5 s. If the tempo track
    // were ignored after its first event, the note would start at 1.25 s, sample 60000, instead of
    // 72000.
    noteTrack.addEvent (juce::MidiMessage::noteOn (2, 64, static_cast<juce::uint8> (100)), 1200.0);
    noteTrack.addEvent (juce::MidiMessage::noteOff (2, 64), 1680.0); // 2.5 s
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (tempoTrack);
    midi.addTrack (noteTrack);
    const auto midiFile = folder.getChildFile ("tempo.mid");
    writeMidiFile (midiFile, midi);

    const auto out = folder.getChildFile ("tempo.wav");
    // Notes from the file and from the command line go into the same render, so the report must
    // count two.
    const auto run = runTool ({ "--midi", midiFile.getFullPathName().toStdString(), "--note", "72:100:0.5:0.1",
                                "--tail", "1", "--channels", "1", out.getFullPathName().toStdString() });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_NE (run.out.find ("2 notes"), std::string::npos) << run.out;

    const auto audio = readWav (out);
    EXPECT_EQ (audio.getNumSamples(), 168000); // last note-off at 2.5 s, then 1 s of tail

    // The --note at 0.5 s sounds first; before it, silence.
    const int first = firstSoundingSample (audio);
    EXPECT_GE (first, 24000);
    EXPECT_LE (first, 24002);

    // Render the MIDI note alone to find where it starts.
    const auto alone = folder.getChildFile ("alone.wav");
    ASSERT_EQ (runTool ({ "--midi", midiFile.getFullPathName().toStdString(), "--tail", "0", "--channels", "1",
                          alone.getFullPathName().toStdString() })
                   .exitCode,
               0);
    const auto aloneAudio = readWav (alone);
    // With no tail the file ends at the note-off: 2.5 s * 48000.
    EXPECT_EQ (aloneAudio.getNumSamples(), 120000);
    const int midiFirst = firstSoundingSample (aloneAudio);
    EXPECT_GE (midiFirst, 72000);
    EXPECT_LE (midiFirst, 72002);
}

// Three renders of the same note: as it comes, with a quiet state, and with that state plus a
// setting that undoes it. The third tells the order: if the setting were applied first, the state
// would put the gain back to -24.
TEST_F (RenderTool, StateLoadsBeforeSettings)
{
    BorstenharfeProcessor source;
    setValue (source, "gain", -24.0f);
    const auto blob = saveState (source);
    const auto stateFile = folder.getChildFile ("quiet.state");
    ASSERT_TRUE (stateFile.replaceWithData (blob.getData(), blob.getSize()));

    // Places the extra arguments between the note and the output path, and returns the peak. It
    // uses EXPECT because ASSERT cannot be used in a function that returns a value.
    auto renderPeak = [this] (std::vector<std::string> extra, const char* name)
    {
        std::vector<std::string> arguments { "--note", "60:100:0:0.3", "--tail", "0.2" };
        arguments.insert (arguments.end(), extra.begin(), extra.end());
        arguments.push_back (path (name));
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return peakOf (readWav (folder.getChildFile (name)));
    };

    const auto state = stateFile.getFullPathName().toStdString();
    const float plain = renderPeak ({}, "plain.wav");
    const float quiet = renderPeak ({ "--state", state }, "quiet.wav");
    const float restored = renderPeak ({ "--state", state, "--set", "gain=0" }, "restored.wav");

    // A loose bound: it shows that the state was applied, not by exactly how much.
    EXPECT_LT (quiet, plain * 0.2f);
    // Exact equality also needs two runs with the same settings to give the same peak.
    EXPECT_EQ (restored, plain);
}

TEST_F (RenderTool, UnknownPresetNamesEveryFactorySoundOnOneLine)
{
    const auto run = runTool ({ "--note", "60", "--preset", "Wildsau", path ("out.wav") });

    EXPECT_EQ (run.exitCode, 2);
    EXPECT_EQ (std::count (run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE (run.err.find ("Wildsau"), std::string::npos) << run.err;
    // Goes through the same list the program uses, so a factory sound added later is checked
    // without a change here.
    for (const auto& sound : factorySounds::all())
        EXPECT_NE (run.err.find (sound.name.toStdString()), std::string::npos) << sound.name;
    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
}

TEST_F (RenderTool, PresetSoundsLikeItsStateFileAndComesBeforeSettings)
{
    // Returns the whole buffer, as the comparisons below look at its length as well as its peak.
    auto render = [this] (std::vector<std::string> extra, const char* name)
    {
        std::vector<std::string> arguments { "--note", "40:100:0:0.3", "--note", "76:100:0.1:0.3", "--tail", "0.3" };
        arguments.insert (arguments.end(), extra.begin(), extra.end());
        arguments.push_back (path (name));
        const auto run = runTool (arguments);
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (folder.getChildFile (name));
    };
    // Compares lengths and peaks, not sample by sample; equal peaks stand in for the same sound
    // here.
    auto samePeaks = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        return a.getNumSamples() == b.getNumSamples() && peakOf (a) == peakOf (b);
    };

    // Taken from the source tree, so that the preset under test is compared with the file and not
    // with itself.
    const auto stateFile = juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("resources/werksklaenge/alter-eber.state");
    const auto fromFile = render ({ "--state", stateFile.getFullPathName().toStdString() }, "file.wav");
    const auto plain = render ({}, "plain.wav");

    // The displayed name, the same in capitals, and the spelling of the file name with its hyphen
    // must all find the sound.
    for (const char* name : { "Alter Eber", "ALTER EBER", "alter-eber" })
    {
        SCOPED_TRACE (name);
        const auto preset = render ({ "--preset", name }, "preset.wav");
        EXPECT_TRUE (samePeaks (preset, fromFile));
        // Shows that this sound can be told from the default one; otherwise a preset that is
        // quietly ignored would satisfy the line above.
        EXPECT_FALSE (samePeaks (preset, plain));
    }

    // If the setting came before the preset, the preset's own gain would replace it and the render
    // would stay loud.
    const auto quiet = render ({ "--preset", "Alter Eber", "--set", "gain=-24" }, "quiet.wav");
    EXPECT_LT (peakOf (quiet), peakOf (fromFile) * 0.2f);
}

TEST_F (RenderTool, ListPresetsPrintsNameTabDescriptionPerLineWithoutAnOutputFile)
{
    const auto run = runTool ({ "--list-presets" });

    EXPECT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.err.empty()) << run.err;
    juce::StringArray expected;
    // Built from the list itself, so the comparison below fixes the order of the lines as well as
    // their text.
    for (const auto& sound : factorySounds::all())
        expected.add (sound.name + "\t" + sound.description);
    // The output is read as UTF-8 so that letters beyond ASCII compare correctly. The last line
    // ends with a line break too.
    EXPECT_EQ (juce::String::fromUTF8 (run.out.c_str()), expected.joinIntoString ("\n") + "\n");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// Renders four overlapping notes with each engine and measures how far apart the results are,
// relative to the signal.
TEST_F (RenderTool, ExactEngineRendersTheSameCallsAsTheFastOne)
{
    const auto render = [&] (const char* engine) {
        const auto out = folder.getChildFile (juce::String ("engine-") + engine + ".wav");
        const auto run = runTool ({ "--note", "40:100:0:0.4", "--note", "64:80:0.05:0.3", "--note", "88:120:0.1:0.3",
                                    "--set", "source=1", "--note", "52:90:0.2:0.2", "--tail", "0.5", "--engine", engine,
                                    out.getFullPathName().toStdString() });
        EXPECT_EQ (run.exitCode, 0) << run.err;
        return readWav (out);
    };

    const auto exact = render ("exact");
    const auto fast = render ("fast");
    // The loop below runs over the exact render's length and reads both buffers, so unequal
    // lengths must end the test here.
    ASSERT_EQ (exact.getNumSamples(), fast.getNumSamples());
    // Makes sure there is a real signal to measure the difference against.
    ASSERT_GT (peakOf (exact), 0.05f);

    double signal = 0.0, difference = 0.0;
    for (int c = 0; c < exact.getNumChannels(); ++c)
        for (int i = 0; i < exact.getNumSamples(); ++i)
        {
            const double x = exact.getSample (c, i);
            signal += x * x;
            difference += (x - fast.getSample (c, i)) * (x - fast.getSample (c, i));
        }
    // 90 dB means that the difference holds less than a thousand-millionth of the signal's energy,
    // or about 1/31600 in amplitude. The lower limit on the divisor avoids dividing by zero when
    // both engines agree to the last bit.
    EXPECT_GT (10.0 * std::log10 (signal / std::max (difference, 1e-30)), 90.0);
}
