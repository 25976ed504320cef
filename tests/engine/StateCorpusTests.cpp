/*
 * Loads stored state blobs, many of them malformed or extreme, into processors and checks what
 * comes out. The first test runs every file in the corpus folder through the shared check in
 * checkStateLoad, so a new blob is covered as soon as it is added. The other tests pick blobs by
 * name and pin the exact outcome: values replaced or limited, whole documents refused, unnamed
 * parameters kept. Renaming such a blob therefore means changing its name here as well.
 */
#include "engine/StateInvariants.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <limits>

using namespace testing_support;

namespace
{
// With the shared compiler cache __FILE__ is relative to the build folder, which holds tests/.
juce::File corpusFolder()
{
    const juce::String source (__FILE__);
    const auto buildFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    // An absolute path is used as it is; a relative one is resolved from two levels above the test
    // executable. Either way the corpus is the folder next to this source file.
    return (juce::File::isAbsolutePath (source) ? juce::File (source) : buildFolder.getChildFile (source)).getSiblingFile ("state-corpus");
}

// The named blobs, and below them in fuzzed/ what the fuzzer found new ways through.
juce::Array<juce::File> corpusFiles()
{
    auto files = corpusFolder().findChildFiles (juce::File::findFiles, true, "*");
    // The order in which a directory is listed is not fixed; sorting makes runs go through the
    // blobs in the same order.
    files.sort();
    return files;
}

// Takes the name without its ".bin" ending, as the tables below write it.
juce::MemoryBlock load (const juce::String& name)
{
    juce::MemoryBlock block;
    corpusFolder().getChildFile (name + ".bin").loadFileAsData (block);
    return block;
}
} // namespace

TEST (StateCorpus, EveryBlobLoadsCleanlyAndAcceptedOnesRoundTrip)
{
    const auto files = corpusFiles();
    // With an empty folder the loop below would pass without checking anything.
    ASSERT_FALSE (files.isEmpty()) << corpusFolder().getFullPathName();

    // Each blob meets a processor with every parameter moved and one as it comes, both with
    // nothing left of the blob before.
    BorstenharfeProcessor processor, fresh, scratch;
    // Both starting states are captured before the first blob, since each processor is changed by
    // every blob it accepts.
    const auto freshState = stateOf (fresh);
    setAwayFromDefaults (processor);
    const auto movedState = stateOf (processor);

    for (const auto& file : files)
    {
        juce::MemoryBlock blob;
        ASSERT_TRUE (file.loadFileAsData (blob));

        // A blob changes only the parameters it names, so without this reset the values of one
        // blob would carry over into the check of the next, and a failure would depend on the
        // order of files.
        processor.setStateInformation (movedState.getData(), static_cast<int> (movedState.getSize()));
        fresh.setStateInformation (freshState.getData(), static_cast<int> (freshState.getSize()));
        // The check returns a description of what went wrong, so an empty string means that the
        // blob passed.
        EXPECT_EQ (checkStateLoad (processor, scratch, blob.getData(), static_cast<int> (blob.getSize())), juce::String())
            << file.getFileName();
        EXPECT_EQ (checkStateLoad (fresh, scratch, blob.getData(), static_cast<int> (blob.getSize())), juce::String())
            << file.getFileName() << " into a fresh processor";
    }
}

TEST (StateCorpus, NonFiniteValuesBecomeDefaultsOrRangeEnds)
{
    // Infinity can mark the range ends because no parameter really has that value, and unlike NaN
    // it compares equal to itself, which the lookup below relies on.
    const float lowest = -std::numeric_limits<float>::infinity();
    const float highest = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* blob;
        const char* id;
        float expected; // -inf / +inf stand for the range's start / end
    };
    // NaN gives the parameter's default, such as 0.18 for release, while infinities and numbers
    // too large for float go to the nearer range end. A choice beyond the list ends at its last
    // index, as with 3 for call.
    const Case cases[] = {
        { "nan-everywhere", "gain", 0.0f },       { "nan-everywhere", "release", 0.18f },
        { "nan-everywhere", "call", 0.0f },       { "nan-everywhere", "tune", 0.7f },
        { "nan-spellings", "gain", 0.0f },        { "nan-spellings", "age", 0.0f },
        { "nan-spellings", "spike", 0.6f },       { "nan-spellings", "release", 0.18f },
        { "infinities", "age", lowest },          { "infinities", "breath", highest },
        { "infinities", "call", lowest },         { "infinities", "gain", highest },
        { "beyond-float-range", "age", lowest },  { "beyond-float-range", "breath", highest },
        { "beyond-float-range", "gain", highest }, { "beyond-float-range", "release", lowest },
        { "choices-huge", "call", 3.0f },          { "choices-huge", "source", 0.0f },
        { "choices-out-of-range", "call", 0.0f },  { "choices-out-of-range", "source", 1.0f },
        { "duplicate-params", "gain", 3.0f },      { "duplicate-params", "age", -0.5f },
        { "entities", "gain", -6.0f },             { "entities", "age", -0.5f },
        { "exponents-beyond-int", "gain", 0.0f },  { "exponents-beyond-int", "breath", highest },
        { "exponents-beyond-int", "age", lowest }, { "exponents-beyond-int", "stall", 0.05f },
        { "exponents-beyond-int", "release", highest },
    };

    for (const auto& c : cases)
    {
        BorstenharfeProcessor processor;
        // With every parameter moved first, a default found afterwards was put there by the load
        // and is not just a value left untouched.
        setAwayFromDefaults (processor);
        const auto blob = load (c.blob);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        const auto& range = parameter (processor, c.id).getNormalisableRange();
        // For example, "highest" for gain becomes the range's end, 6 dB.
        const float expected = c.expected == lowest ? range.start : c.expected == highest ? range.end : c.expected;
        EXPECT_FLOAT_EQ (rawValue (processor, c.id), expected) << c.blob << ": " << c.id;
    }
}

TEST (StateCorpus, NonFiniteValuesNeverReachTheSavedState)
{
    for (const char* name : { "nan-everywhere", "nan-spellings", "infinities", "beyond-float-range" })
    {
        BorstenharfeProcessor processor;
        const auto blob = load (name);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        // Both saved blocks are temporaries that live until the call has returned, so the data
        // pointer stays valid. The size comes from a second save, which has to be as long as the
        // first; nothing changes the processor in between.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (processor).getData(), (int) saveState (processor).getSize());
        ASSERT_NE (xml, nullptr);
        for (const auto* child : xml->getChildIterator())
        {
            const double value = child->getDoubleAttribute ("value");
            // 24 is the largest magnitude a parameter can have, from gain's lower end of -24 dB,
            // so one limit serves them all.
            EXPECT_TRUE (std::isfinite (value) && std::abs (value) <= 24.0) << name << ": " << child->toString();
        }
    }
}

TEST (StateCorpus, DocumentsThatWouldTripTheXmlParserAreRefusedWhole)
{
    // Each names "gain" in an otherwise acceptable document; the parser would dig for seconds,
    // read past the end of its text, loop for ever, or expand an entity until memory or stack
    // runs out.
    for (const char* name : { "deep-nesting", "invalid-utf8-lead-bytes", "processing-instruction-before-text",
                              "processing-instruction-truncated", "entity-naming-itself", "entities-naming-entities-grow" })
    {
        BorstenharfeProcessor processor;
        // A gain of -12 is not the default, so both a reset and a value taken from the blob would
        // show.
        setValue (processor, "gain", -12.0f);
        const auto before = saveState (processor);

        const auto blob = load (name);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -12.0f) << name;
        // Comparing the whole saved state by bytes shows that no other part of the document was
        // applied either.
        EXPECT_EQ (saveState (processor), before) << name;
    }
}

TEST (StateCorpus, ParametersTheBlobDoesNotNameKeepTheirValues)
{
    BorstenharfeProcessor processor;
    // Neither value is a default (0.18 and 0), so a load that reset unnamed parameters would be
    // noticed.
    setValue (processor, "release", 1.5f);
    setValue (processor, "age", -0.4f);

    const auto blob = load ("only-gain-minus-6");
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "release"), 1.5f);
    EXPECT_FLOAT_EQ (rawValue (processor, "age"), -0.4f);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (saveState (processor).getData(), (int) saveState (processor).getSize());
    ASSERT_NE (xml, nullptr);
    // The saved document names release even though the loaded one did not: a save writes the
    // current value, not what the blob contained.
    EXPECT_FLOAT_EQ ((float) xml->getChildByAttribute ("id", "release")->getDoubleAttribute ("value"), 1.5f);
}
