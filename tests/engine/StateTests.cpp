/*
 * Pins down the blob the processor saves as its state, and what happens when a good, odd or broken
 * blob is handed back to it. Most tests run the same circle: set values on one processor, save,
 * load the blob into another, then compare raw values and often the saved bytes as well. Values
 * and blobs are compared exactly where a round trip is claimed, and with a tolerance where a
 * decimal literal stands for the result. Refused blobs are measured against a state saved just
 * before the attempt. A last test holds the processor's fixed properties, which no state changes.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
// Ordered as the saved document orders its PARAM children, so the envelope test can walk both side
// by side. The index into this array is also the index into what allRawValues returns, which lets
// a failure name its parameter. A new parameter has to go in at its sorted place, and the child
// count in the envelope test has to grow with it.
const char* const idsInByteOrder[] = { "age", "breath", "call", "gain", "release", "rough",
                                       "snout", "source", "spike", "stall", "tune" };

std::vector<float> allRawValues (BorstenharfeProcessor& processor)
{
    std::vector<float> values;
    for (const auto* id : idsInByteOrder)
        values.push_back (rawValue (processor, id));
    return values;
}

// Gives the same number on hosts of either byte order. It does not check the bounds: four bytes
// must exist from the offset on, which the size assertion ahead of its calls ensures.
uint32_t littleEndianAt (const juce::MemoryBlock& block, size_t offset)
{
    return juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + offset);
}
} // namespace

// The blob is four bytes of magic, four bytes of text length, the text itself and one closing
// zero. The length field is therefore the blob's size less 9: a text of 5 bytes makes a blob of
// 14.
TEST (State, BlobIsTheXmlEnvelopeWithParamsInIdOrder)
{
    BorstenharfeProcessor processor;
    const auto blob = saveState (processor);

    // Asserted rather than expected, because the sizes below subtract 9 from an unsigned number,
    // which would wrap round to a huge count on a shorter blob.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (littleEndianAt (blob, 0), 0x21324356u);
    EXPECT_EQ (littleEndianAt (blob, 4), blob.getSize() - 9);
    EXPECT_EQ (static_cast<const char*> (blob.getData())[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (static_cast<const char*> (blob.getData()) + 8), blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "BORSTENHARFE");
    EXPECT_EQ (xml->getNumAttributes(), 0);
    // Fatal on a mismatch, since the loop below indexes idsInByteOrder once per child and a
    // twelfth child would read past its end.
    ASSERT_EQ (xml->getNumChildElements(), 11);

    int i = 0;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getStringAttribute ("id"), idsInByteOrder[i++]);
        EXPECT_TRUE (child->hasAttribute ("value"));
    }
    // The attribute is decimal text read as a double; narrowing it to float first compares it at
    // the precision the parameter holds.
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "release")->getDoubleAttribute ("value")), 0.18f);
    EXPECT_FLOAT_EQ (static_cast<float> (xml->getChildByAttribute ("id", "gain")->getDoubleAttribute ("value")), 0.0f);
}

TEST (State, RoundTripKeepsDefaultsAndBytes)
{
    BorstenharfeProcessor first, second;
    const auto blob = saveState (first);
    second.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (allRawValues (second), allRawValues (first));
    EXPECT_EQ (saveState (second), blob);
}

// Each parameter's value three times: as the host sees it, as processBlock plays it and as the
// state saves it. They agree to the last bit, freshly made and after a state has named the values in
// decimals that are not their floats. JUCE 8 ties them with a tolerance of about a float's epsilon:
// left to itself, a fresh "release" plays and saves 0.17999999 where the host sees 0.18000001, the
// value JUCE 7 plays and saves.
TEST (State, ThePlayedTheSavedAndTheHostsValueAgreeToTheLastBit)
{
    // An ASSERT in here leaves only this lambda, so the calling test carries on with its next
    // block after such a failure.
    const auto expectAgreement = [] (BorstenharfeProcessor& processor)
    {
        const auto blob = saveState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize()));
        ASSERT_NE (xml, nullptr);
        for (const auto* id : idsInByteOrder)
        {
            SCOPED_TRACE (id);
            auto& p = parameter (processor, id);
            // The host works with the normalised 0 to 1 value, so it is mapped back through the
            // parameter's own range before the comparison.
            const float hosts = p.convertFrom0to1 (p.getValue());
            // Deliberately not EXPECT_FLOAT_EQ: that accepts floats up to four steps apart, while
            // 0.17999999 and 0.18000001 are neighbours and would pass as equal.
            EXPECT_EQ (rawValue (processor, id), hosts);
            const auto* saved = xml->getChildByAttribute ("id", id);
            ASSERT_NE (saved, nullptr);
            // Compares the text, not a number parsed from it, so a saved value spelt with other
            // digits fails too.
            EXPECT_EQ (saved->getStringAttribute ("value"), juce::var (hosts).toString());
        }
    };

    BorstenharfeProcessor fresh;
    {
        SCOPED_TRACE ("fresh");
        expectAgreement (fresh);
        EXPECT_EQ (rawValue (fresh, "release"), 0.18000000715255737f);
    }

    BorstenharfeProcessor loaded;
    const auto blob = stateBlobFromXml ("<BORSTENHARFE><PARAM id=\"release\" value=\"0.18\"/><PARAM id=\"tune\" value=\"0.7\"/>"
                                         "<PARAM id=\"stall\" value=\"0.333\"/><PARAM id=\"age\" value=\"-0.1\"/>"
                                         "<PARAM id=\"gain\" value=\"-4.7\"/><PARAM id=\"rough\" value=\"0.35\"/></BORSTENHARFE>");
    loaded.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    {
        SCOPED_TRACE ("set by a state in decimals");
        expectAgreement (loaded);
        // Naming the default as "0.18" must land on the very float a fresh processor starts with,
        // not on a neighbour.
        EXPECT_EQ (rawValue (loaded, "release"), rawValue (fresh, "release"));
    }
}

// The two processors are compared with each other and not with the literals, so it does not matter
// if a value is snapped to its parameter's grid when set. The second one starts from defaults, so
// the four changed values can reach it only through the blob.
TEST (State, ChangedValuesSurviveARoundTrip)
{
    BorstenharfeProcessor first, second;
    setValue (first, "call", 3.0f);
    setValue (first, "gain", -7.5f);
    setValue (first, "release", 1.234f);
    setValue (first, "age", -0.8f);

    const auto blob = saveState (first);
    second.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_EQ (allRawValues (second), allRawValues (first));
}

TEST (State, AcceptedDocumentsSetOnlyWhatTheyName)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* id;
        float expected;
    };
    // The root's name is matched without regard to case. A PARAM without a value resets its
    // parameter, which differs from a parameter the document leaves out: that one keeps what it
    // had.
    const Case cases[] = {
        { "lower-case root", "<borstenharfe><PARAM id=\"gain\" value=\"-6\"/></borstenharfe>", "gain", -6.0f },
        { "only gain", "<BORSTENHARFE><PARAM id=\"gain\" value=\"-6\"/></BORSTENHARFE>", "gain", -6.0f },
        { "missing value means default", "<BORSTENHARFE><PARAM id=\"release\"/></BORSTENHARFE>", "release", 0.18f },
        { "value above range is limited", "<BORSTENHARFE><PARAM id=\"gain\" value=\"9\"/></BORSTENHARFE>", "gain", 6.0f },
        { "binary value before a plain one", "<BORSTENHARFE><PARAM id=\"gain\" base64:value=\"AAAA\" value=\"-6\"/></BORSTENHARFE>", "gain", -6.0f },
        { "unknown ids are ignored", "<BORSTENHARFE><PARAM id=\"moo\" value=\"1\"/><PARAM id=\"call\" value=\"2\"/></BORSTENHARFE>", "call", 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BorstenharfeProcessor processor;
        // Moves release off its default, so the case with the missing value has to bring it from
        // 1.5 back to 0.18 instead of finding it there already.
        setValue (processor, "release", 1.5f);
        auto before = allRawValues (processor);

        const auto blob = stateBlobFromXml (c.xml);
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

        EXPECT_NEAR (rawValue (processor, c.id), c.expected, 1e-6f);
        auto after = allRawValues (processor);
        // Whatever the document does not name must be untouched to the last bit; only the named
        // parameter gets the tolerance above.
        for (size_t i = 0; i < before.size(); ++i)
            if (juce::String (idsInByteOrder[i]) != c.id)
                EXPECT_EQ (after[i], before[i]) << idsInByteOrder[i];
    }
}

// Elements other than PARAM set nothing, even with a parameter's id, yet they survive into the
// next save. Unlike the root, the tag PARAM is matched by case, and only as a direct child of the
// root.
TEST (State, OnlyParamElementsSetParameters)
{
    // Loaded into a processor whose gain stands at -7.5 dB; every other element stays as it was.
    struct Case
    {
        const char* name;
        const char* children;
        float gain;
    };
    const Case cases[] = {
        { "foreign element after the PARAM", R"(<PARAM id="gain" value="-12"/><FOO id="gain" value="3"/>)", -12.0f },
        { "foreign element before the PARAM", R"(<FOO id="gain" value="3"/><PARAM id="gain" value="-12"/>)", -12.0f },
        { "foreign element alone", R"(<PARAM id="age" value="0.5"/><FOO value="3" id="gain"/>)", -7.5f },
        { "foreign element alone without a value", R"(<FOO id="gain"/>)", -7.5f },
        { "PARAM written in lower case", R"(<param id="gain" value="3"/>)", -7.5f },
        { "PARAM inside a foreign element", R"(<FOO id="stall"><PARAM id="gain" value="3"/></FOO>)", -7.5f },
    };

    // Writes each direct child that is not a PARAM, with its contents, as one line without a
    // header, so layout cannot make equal elements differ. The order among these children counts;
    // their place between the PARAMs does not.
    auto foreignChildren = [] (const juce::XmlElement& root)
    {
        juce::StringArray texts;
        for (const auto* child : root.getChildIterator())
            if (child->getTagName() != "PARAM")
                texts.add (child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        return texts;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto document = juce::String ("<BORSTENHARFE>") + c.children + "</BORSTENHARFE>";
        BorstenharfeProcessor processor;
        setValue (processor, "gain", -7.5f);
        const auto blob = stateBlobFromText (document.toStdString());
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_FLOAT_EQ (rawValue (processor, "gain"), c.gain);

        const auto saved = saveState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        int gainParams = 0;
        for (const auto* child : xml->getChildIterator())
            if (child->getTagName() == "PARAM" && child->getStringAttribute ("id") == "gain")
            {
                ++gainParams;
                EXPECT_FLOAT_EQ (static_cast<float> (child->getDoubleAttribute ("value")), c.gain);
            }
        // Exactly one: a foreign element with the id "gain" must neither stand in for the
        // parameter's own PARAM nor lead to a second one. With the lone FOO, the save still has to
        // hold a PARAM with -7.5.
        EXPECT_EQ (gainParams, 1);
        EXPECT_EQ (foreignChildren (*xml), foreignChildren (*juce::parseXML (document)));

        BorstenharfeProcessor reloaded;
        reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        EXPECT_FLOAT_EQ (rawValue (reloaded, "gain"), c.gain);
        EXPECT_EQ (saveState (reloaded), saved);
    }
}

// Every door asks the processor's own screening, which says why it refuses a blob.
TEST (State, UnacceptableBlobsChangeNothingAndSayWhy)
{
    BorstenharfeProcessor reference;
    const auto good = saveState (reference);
    const auto* goodBytes = static_cast<const char*> (good.getData());

    // Copies the good blob and overwrites only bytes 4 to 7, the length field, so the length is
    // the sole thing wrong with it.
    auto withLength = [&] (uint32_t length)
    {
        juce::MemoryBlock b (good);
        juce::ByteOrder::littleEndianInt (b.getData());
        const auto le = juce::ByteOrder::swapIfBigEndian (length);
        std::memcpy (static_cast<char*> (b.getData()) + 4, &le, 4);
        return b;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock blob;
        StateRefusal refusal;
    };
    // A blob without the whole magic, or with another root element, counts as belonging to
    // something else. One that has the magic but yields no document counts as damaged, such as the
    // eight bytes that end before any text.
    const auto notThis = StateRefusal::notThisInstrument;
    const auto damaged = StateRefusal::damaged;
    std::vector<Case> cases;
    cases.push_back ({ "empty", {}, notThis });
    cases.push_back ({ "three bytes of the magic", juce::MemoryBlock (goodBytes, 3), notThis });
    cases.push_back ({ "eight bytes", juce::MemoryBlock (goodBytes, 8), damaged });
    cases.push_back ({ "wrong magic", [&] { juce::MemoryBlock b (good); static_cast<char*> (b.getData())[0] = 'X'; return b; }(), notThis });
    cases.push_back ({ "length zero", withLength (0), damaged });
    cases.push_back ({ "negative length", withLength (0x80000000u), damaged });
    cases.push_back ({ "not xml", [] { juce::MemoryBlock b; juce::MemoryOutputStream out (b, false); out.writeInt (0x21324356); out.writeInt (5); out.write ("oink!", 5); out.writeByte (0); return b; }(), damaged });
    cases.push_back ({ "other root", stateBlobFromXml ("<SCHWEIN><PARAM id=\"gain\" value=\"-6\"/></SCHWEIN>"), notThis });
    // The length field still claims the whole text, but reading stops at the end of the data, so
    // the parser meets a document broken off halfway.
    cases.push_back ({ "cut in the middle", juce::MemoryBlock (goodBytes, good.getSize() / 2), damaged });
    cases.push_back ({ "a processing instruction before text", stateBlobFromText ("<BORSTENHARFE><?pig oink?>text</BORSTENHARFE>"),
                       StateRefusal::unsafeToParse });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BorstenharfeProcessor processor;
        // Values off their defaults, so a refusal that reset the parameters would show up in the
        // saved bytes.
        setValue (processor, "gain", -3.0f);
        setValue (processor, "call", 2.0f);
        const auto before = saveState (processor);

        // Three ways in, one verdict: the static screening touches no processor, loadState hands
        // back the reason, and setStateInformation can report nothing, so only the unchanged state
        // shows its refusal.
        const auto screened = BorstenharfeProcessor::screenState (c.blob.getData(), static_cast<int> (c.blob.getSize()));
        EXPECT_EQ (screened.refusal, c.refusal);
        EXPECT_TRUE (screened.document == nullptr);
        EXPECT_EQ (processor.loadState (c.blob.getData(), static_cast<int> (c.blob.getSize())), c.refusal);
        EXPECT_EQ (saveState (processor), before);
        processor.setStateInformation (c.blob.getData(), static_cast<int> (c.blob.getSize()));
        EXPECT_EQ (saveState (processor), before);
    }

    // The counterpart: the blob the broken ones were made from passes, with no refusal and its
    // parsed document handed over.
    const auto accepted = BorstenharfeProcessor::screenState (good.getData(), static_cast<int> (good.getSize()));
    EXPECT_FALSE (accepted.refusal.has_value());
    ASSERT_NE (accepted.document, nullptr);
    EXPECT_TRUE (accepted.document->hasTagName ("BORSTENHARFE"));
}

TEST (State, LengthFieldBeyondTheDataReadsToTheEnd)
{
    BorstenharfeProcessor source;
    setValue (source, "gain", -6.0f);
    auto blob = saveState (source);
    // A blob of 500 bytes would claim 2000 bytes of text while holding 491. Such a length is
    // tolerated, unlike zero or a negative one, and the data's real size sets the limit.
    const uint32_t tooLong = juce::ByteOrder::swapIfBigEndian (static_cast<uint32_t> (blob.getSize() * 4));
    std::memcpy (static_cast<char*> (blob.getData()) + 4, &tooLong, 4);

    BorstenharfeProcessor processor;
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), -6.0f);
}

TEST (Properties, FixedAnswersToTheHost)
{
    BorstenharfeProcessor processor;
    EXPECT_EQ (processor.getName(), "Borstenharfe");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    // The storm tests take this figure as the time the output has to fall silent once the voices
    // are free, so changing it moves their limit too.
    EXPECT_EQ (processor.getTailLengthSeconds(), 3.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), juce::String());
    EXPECT_EQ (processor.getProgramName (7), juce::String());
    // An index outside the single program is ignored, and asking for such a program's name gives
    // an empty string.
    processor.setCurrentProgram (5);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
}
