/*
 * Checks that the processor's state survives the way into a file and back, and that a failed save
 * or load says why. stateFile::save() and stateFile::load() return an empty optional on success
 * and a title with a message on failure, so has_value() means that something went wrong. States
 * are compared as whole blobs from saveState(), which also shows that a refused load has left the
 * processor as it was.
 */
#include "app/StateFile.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// The result of loadFileAsData() is not checked: a file that cannot be opened gives an empty
// block, which then differs from any saved state.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// Moves several parameters so that a load that does nothing is noticed; two untouched processors
// would match without one.
void setNonDefaults (BorstenharfeProcessor& processor)
{
    setValue (processor, "call", 2.0f);
    setValue (processor, "source", 1.0f);
    setValue (processor, "gain", -6.0f);
    setValue (processor, "release", 1.5f);
    setValue (processor, "age", -0.4f);
    setValue (processor, "stall", 0.5f);
}
} // namespace

TEST (StandaloneStateFile, SavedFileHoldsTheStateBlobByteForByte)
{
    BorstenharfeProcessor processor;
    setNonDefaults (processor);
    // TemporaryFile only picks an unused name here and creates nothing; its destructor deletes
    // whatever was saved under that name.
    juce::TemporaryFile file (".state");

    EXPECT_FALSE (stateFile::save (processor, file.getFile()).has_value());
    EXPECT_EQ (fileBytes (file.getFile()), saveState (processor));
}

TEST (StandaloneStateFile, LoadingASavedFileRestoresEveryParameter)
{
    BorstenharfeProcessor source, target;
    setNonDefaults (source);
    juce::TemporaryFile file (".state");
    ASSERT_FALSE (stateFile::save (source, file.getFile()).has_value());

    EXPECT_FALSE (stateFile::load (target, file.getFile()).has_value());

    // Both blobs come from the same saving code, so the two raw values below tie the result to the
    // numbers that were set.
    EXPECT_EQ (saveState (target), saveState (source));
    EXPECT_FLOAT_EQ (rawValue (target, "gain"), -6.0f);
    EXPECT_FLOAT_EQ (rawValue (target, "call"), 2.0f);
}

TEST (StandaloneStateFile, SavingOverAnExistingFileReplacesItsWholeContent)
{
    BorstenharfeProcessor processor;
    juce::TemporaryFile file (".state");
    // Puts 12 x 1000 = 12000 characters in the way. JUCE's FileOutputStream starts at the end of
    // an existing file, so a save that merely streamed into it would leave this text in front of
    // the state.
    ASSERT_TRUE (file.getFile().replaceWithText (juce::String::repeatedString ("old content ", 1000)));

    ASSERT_FALSE (stateFile::save (processor, file.getFile()).has_value());

    EXPECT_EQ (fileBytes (file.getFile()), saveState (processor));
}

TEST (StandaloneStateFile, UnreadableFileChangesNothingAndSaysItCouldNotRead)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    // Two ways to be unreadable: a path where nothing exists, and a path that is a folder.
    const juce::File unreadable[] = { folder.getFile().getChildFile ("missing.state"), folder.getFile() };

    for (const auto& file : unreadable)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        BorstenharfeProcessor processor;
        setNonDefaults (processor);
        const auto before = saveState (processor);

        const auto failure = stateFile::load (processor, file);

        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->title, "Error whilst loading");
        EXPECT_EQ (failure->message, "Couldn't read from the specified file!");
        EXPECT_EQ (saveState (processor), before);
    }
}

// A file that reads fine but holds no state the instrument takes changes nothing, and the message
// says which file and why.
TEST (StandaloneStateFile, ReadableFileWithoutAStateChangesNothingAndSaysWhy)
{
    // Well-formed XML in a proper blob, so the root element's name is what gives it away.
    const auto foreignRoot = stateBlobFromXml ("<OTHERSYNTH><PARAM id=\"gain\" value=\"-6\"/></OTHERSYNTH>");
    // The size is given because the content includes zero bytes, at which a C string would end.
    const auto magicOnly = juce::MemoryBlock ("\x56\x43\x32\x21\x00\x00\x00\x00", 8);
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        // writeInt() stores the lowest byte first, so the file begins with 56 43 32 21, the same
        // four bytes as magicOnly.
        out.writeInt (0x21324356);
        out.writeInt (11);
        out.write ("not xml at all", 12);
    }
    juce::MemoryBlock randomBytes (4096);
    // A fixed seed gives the same bytes on every run, so the outcome cannot vary by chance.
    juce::Random random (42);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
        // The reason expected; its germanReason() text must appear in the failure message.
        StateRefusal refusal;
    };
    // Content that starts with the magic bytes but yields no XML counts as damaged; content
    // without them, or with another root element, counts as not this instrument's. The 20 for the
    // plain text is its length without the terminating zero.
    const Case cases[] = { { "empty", {}, StateRefusal::notThisInstrument },
                           { "random bytes", randomBytes, StateRefusal::notThisInstrument },
                           { "magic only", magicOnly, StateRefusal::damaged },
                           { "text that is not XML", notXml, StateRefusal::damaged },
                           { "another instrument's state", foreignRoot, StateRefusal::notThisInstrument },
                           { "plain text", juce::MemoryBlock ("BORSTENHARFE gain=-6", 20), StateRefusal::notThisInstrument },
                           { "XML that would hang the parser", stateBlobFromText ("<BORSTENHARFE><?pig oink?>text</BORSTENHARFE>"),
                             StateRefusal::unsafeToParse } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::TemporaryFile file (".state");
        ASSERT_TRUE (file.getFile().create());
        // With empty content there is nothing to append and the file created above is already
        // right, so the result of appendData() does not matter then.
        ASSERT_TRUE (file.getFile().appendData (c.content.getData(), c.content.getSize()) || c.content.isEmpty());
        BorstenharfeProcessor processor;
        setNonDefaults (processor);
        const auto before = saveState (processor);

        const auto failure = stateFile::load (processor, file.getFile());
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->title, "Error whilst loading");
        EXPECT_TRUE (failure->message.contains (file.getFile().getFileName())) << failure->message;
        EXPECT_TRUE (failure->message.contains (juce::String::fromUTF8 (germanReason (c.refusal).c_str()))) << failure->message;
        EXPECT_EQ (saveState (processor), before);
    }
}

TEST (StandaloneStateFile, UnwritableFileSaysItCouldNotWrite)
{
    BorstenharfeProcessor processor;
    juce::TemporaryFile blocker;
    ASSERT_TRUE (blocker.getFile().replaceWithText ("a file, not a folder"));
    // A path below an ordinary file cannot be created whatever rights the user has, so the save
    // fails without changing any permissions.
    const auto target = blocker.getFile().getChildFile ("state.bin");

    const auto failure = stateFile::save (processor, target);

    ASSERT_TRUE (failure.has_value());
    EXPECT_EQ (failure->title, "Error whilst saving");
    EXPECT_EQ (failure->message, "Couldn't write to the specified file!");
    EXPECT_FALSE (target.existsAsFile());
}

// The settings file keeps the state as the wrapper's "filterState": JUCE's own Base64 form of the
// same blob that a state file holds.
TEST (StandaloneStateFile, SettingsFilterStateCarriesTheSameBlobAsAStateFile)
{
    BorstenharfeProcessor source, target;
    setNonDefaults (source);
    juce::TemporaryFile file (".state");
    ASSERT_FALSE (stateFile::save (source, file.getFile()).has_value());

    juce::MemoryBlock decoded;
    // JUCE's text form begins with the byte count and a dot, so it has to be read back by the
    // matching fromBase64Encoding(), not by a standard Base64 decoder.
    ASSERT_TRUE (decoded.fromBase64Encoding (saveState (source).toBase64Encoding()));
    EXPECT_EQ (decoded, fileBytes (file.getFile()));

    // Goes straight to the processor without stateFile::load(), as the blob comes from the
    // settings and not from a state file.
    target.setStateInformation (decoded.getData(), (int) decoded.getSize());
    EXPECT_FLOAT_EQ (rawValue (target, "gain"), -6.0f);
}
