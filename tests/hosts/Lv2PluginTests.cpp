// The built LV2 library driven through its descriptor as a host drives it: what reaches the
// processor from the control ports, what the state extension keeps and refuses, that run()
// allocates nothing, and that it plays bit for bit as the processor does on its own.
#include "app/FactorySounds.h"
#include "engine/BorstenharfeProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Lv2Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::Lv2Host;

namespace
{
// The two properties the tests read and write in a saved state: the parameters as one text blob,
// and the names of those parameters whose values the state holds against the ports.
const std::string stateKey = std::string (Lv2Host::uri) + ":StateString";
const std::string keptKey = std::string (Lv2Host::uri) + ":KeptParameters";
// The order is that of the control ports: ids[10] is "gain", so the tests write gain as
// controls[10]. The kept list is compared in this order too.
const char* const ids[] = { "call", "source", "tune", "spike", "age", "rough", "snout", "breath", "release", "stall", "gain" };
constexpr float percent = 100.0f; // a percentage's port shows 0..1 as 0..100
// Runs parallel to ids and turns a held value into its port's value: a tune of 0.333 is 33.3 at
// the port, while gain passes unscaled.
const float portScales[] = { 1, 1, percent, percent, 1, percent, percent, percent, 1, percent, 1 };

// Each test loads its own instances, so no ports or kept parameters carry over from one test to
// the next.
class Lv2Door : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Lv2Host::libraryPath().empty())
            GTEST_SKIP() << "BORSTENHARFE_LV2 is not set (run through CTest)";
    }

    // A failed load is recorded but the host is still returned, because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    static std::unique_ptr<Lv2Host> load (double sampleRate = 48000.0)
    {
        auto host = std::make_unique<Lv2Host> (sampleRate);
        EXPECT_TRUE (host->isLoaded()) << Lv2Host::libraryPath();
        return host;
    }

    // The parameters the plug-in holds, as its saved state says them (in their own units).
    static std::map<juce::String, float> heldValues (Lv2Host& host)
    {
        // The map stays empty if the state has no blob or the blob does not decode. A caller's
        // operator[] then reads 0 for the id, so an expected value of 0 alone does not prove that
        // it was saved.
        std::map<juce::String, float> values;
        const auto state = host.save();
        const auto found = state.find (stateKey);
        if (found == state.end())
            return values;
        juce::MemoryBlock blob;
        blob.fromBase64Encoding (juce::String::fromUTF8 (found->second.value.data()));
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), static_cast<int> (blob.getSize())))
            for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
                values[child->getStringAttribute ("id")] = static_cast<float> (child->getDoubleAttribute ("value"));
        return values;
    }

    // "(none)" means the property is absent. An empty string means it was saved with no names in
    // it, which is what an instance led by its ports alone gives.
    static juce::String keptList (Lv2Host& host)
    {
        const auto state = host.save();
        const auto found = state.find (keptKey);
        return found == state.end() ? "(none)" : juce::String::fromUTF8 (found->second.value.data());
    }

    // A state as the earlier LV2 saved it: the blob alone, without the list of kept parameters.
    static Lv2Host::State earlierLv2State (Lv2Host& host, const juce::MemoryBlock& blob)
    {
        return { { stateKey, Lv2Host::text (host.urid (LV2_ATOM__String), blob.toBase64Encoding().toStdString()) } };
    }

    // The reference for the LV2 tests: a fresh processor loads the blob directly, without ports in
    // between, and its parameters are read in their own units.
    static std::map<juce::String, float> valuesOf (const juce::MemoryBlock& blob)
    {
        // Declared before the processor so that it is destroyed after it; the parameter state
        // needs JUCE's message manager while it lives.
        const juce::ScopedJuceInitialiser_GUI juce;
        BorstenharfeProcessor processor;
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        std::map<juce::String, float> values;
        for (const auto* id : ids)
            values[id] = processor.parameterState.getRawParameterValue (id)->load();
        return values;
    }
};

// Callers use the result as an index without checking it, so the id has to be one of ids.
int indexOf (const char* id)
{
    for (int i = 0; i < 11; ++i)
        if (std::strcmp (ids[i], id) == 0)
            return i;
    return -1;
}
} // namespace

TEST_F (Lv2Door, InstantiatesOnlyWithAUridMapAndSaysWhyNotInOneLine)
{
    ::testing::internal::CaptureStderr();
    // Built after the capture starts, since the refusal is printed while the host instantiates the
    // plug-in. The false withholds the urid:map feature.
    const Lv2Host host (48000.0, false);
    const auto said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE (host.isLoaded());
    EXPECT_EQ (std::count (said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE (said.find ("urid:map"), std::string::npos) << said;
}

TEST_F (Lv2Door, PortValuesReachTheParametersLimitedToTheirRangesAndNonNumbersAreIgnored)
{
    struct Case
    {
        const char* id;
        float port;
        float held; // the parameter's value afterwards, in its own unit
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The rows run in order on one instance, and some depend on the row before: gain 100 is
    // limited to 6, so NaN must leave 6; -100 gives -24, which both infinities must leave. The
    // -12.34 row shows the rounding to steps of 0.1.
    const Case cases[] = {
        { "gain", -6.0f, -6.0f },   { "gain", 100.0f, 6.0f },    { "gain", nan, 6.0f },       { "gain", -100.0f, -24.0f },
        { "gain", inf, -24.0f },    { "gain", -inf, -24.0f },    { "gain", -12.34f, -12.3f }, { "tune", 33.3f, 0.333f },
        { "tune", 250.0f, 1.0f },   { "tune", -5.0f, 0.0f },     { "call", 7.0f, 3.0f },      { "call", 2.0f, 2.0f },
        { "release", 0.0f, 0.01f }, { "release", 1.5f, 1.5f },   { "age", -2.0f, -1.0f },     { "source", 1.0f, 1.0f },
    };

    auto host = load();
    for (const auto& c : cases)
    {
        host->controls[static_cast<size_t> (indexOf (c.id))] = c.port;
        host->run (64);
        EXPECT_NEAR (heldValues (*host)[c.id], c.held, 1.0e-5f) << c.id << " from port value " << c.port;
    }
}

TEST_F (Lv2Door, AStateOfTheEarlierLv2KeepsItsValuesUntilAPortMoves)
{
    // The sound's blob stands in for an old session, as it carries no list of kept parameters.
    const auto* sound = factorySounds::named ("Alter Eber");
    ASSERT_NE (sound, nullptr);
    const auto expected = valuesOf (sound->state);

    auto host = load();
    host->controls[10] = -6.0f;
    // The plug-in has to see -6 before the restore. Otherwise the port would count as moved in the
    // next block and would override the state's gain.
    host->run (64);
    ASSERT_EQ (host->restore (earlierLv2State (*host, sound->state)), LV2_STATE_SUCCESS);
    host->run (64);
    host->run (64);
    auto held = heldValues (*host);
    for (const auto* id : ids)
        EXPECT_NEAR (held[id], expected.at (id), 1.0e-5f) << id << ": the unchanged port must not undo the state";
    // Without a list in the state, every parameter counts as kept.
    EXPECT_EQ (keptList (*host), "call source tune spike age rough snout breath release stall gain");

    // Moving one port frees that parameter alone: gain follows the port and leaves the list, while
    // rough still has the state's value.
    host->controls[10] = -3.0f;
    host->run (64);
    held = heldValues (*host);
    EXPECT_FLOAT_EQ (held["gain"], -3.0f);
    EXPECT_NEAR (held["rough"], expected.at ("rough"), 1.0e-5f);
    EXPECT_EQ (keptList (*host), "call source tune spike age rough snout breath release stall");

    // Saved and reopened with every port at its default, the kept values come back.
    const auto saved = host->save();
    auto reopened = load();
    ASSERT_EQ (reopened->restore (saved), LV2_STATE_SUCCESS);
    reopened->run (64);
    held = heldValues (*reopened);
    EXPECT_FLOAT_EQ (held["gain"], 0.0f) << "gain was the host's port, at its default now";
    for (const auto* id : { "call", "age", "rough", "snout", "release", "stall" })
        EXPECT_NEAR (held[id], expected.at (id), 1.0e-5f) << id;
}

TEST_F (Lv2Door, AfterARestoreTheHostsPortsDecideTheParametersAndTheStateTheRest)
{
    auto first = load();
    first->controls[10] = -9.0f;
    first->controls[2] = 12.5f;
    first->run (64);
    const auto saved = first->save();
    // No state was restored here, so nothing is kept. The empty list is saved along with the blob
    // and tells the next instance to let its ports decide.
    EXPECT_EQ (keptList (*first), "");

    auto second = load();
    second->controls[10] = -3.0f;
    second->controls[0] = 2.0f;
    ASSERT_EQ (second->restore (saved), LV2_STATE_SUCCESS);
    second->run (64);
    auto held = heldValues (*second);
    EXPECT_FLOAT_EQ (held["gain"], -3.0f);
    EXPECT_FLOAT_EQ (held["call"], 2.0f);
    EXPECT_NEAR (held["tune"], 0.7f, 1.0e-6f) << "the port's default, not the saved 12.5 %";

    // A preset of port values only: the ports decide every parameter, also one a state kept.
    const auto* sound = factorySounds::named ("Alter Eber");
    ASSERT_EQ (second->restore (earlierLv2State (*second, sound->state)), LV2_STATE_SUCCESS);
    second->run (64);
    // An empty state is accepted and ends the keeping. The sound had set age to 1; after this the
    // port's default of 0 applies again.
    ASSERT_EQ (second->restore ({}), LV2_STATE_SUCCESS);
    second->run (64);
    held = heldValues (*second);
    EXPECT_FLOAT_EQ (held["gain"], -3.0f);
    EXPECT_FLOAT_EQ (held["age"], 0.0f);
}

TEST_F (Lv2Door, MalformedStatesAreRefusedAndChangeNothing)
{
    auto host = load();
    // Moves gain off its default, so that a refused state that reset the parameters would show up
    // in the comparison.
    host->controls[10] = -6.0f;
    host->run (64);
    const auto before = heldValues (*host);
    const auto stringType = host->urid (LV2_ATOM__String);

    // Well-formed XML in JUCE's binary wrapping, so that the root's name is the one thing left to
    // refuse.
    juce::MemoryBlock wrongRoot;
    {
        juce::XmlElement other ("SOMETHING_ELSE");
        juce::AudioProcessor::copyXmlToBinary (other, wrongRoot);
    }
    // Each entry gets further through the decoding than the one before: the wrong type, text
    // without a size, a size of 2000000000 before four characters, bytes that are not wrapped XML,
    // and XML with a foreign root.
    const std::pair<const char*, Lv2Host::Property> states[] = {
        { "not a string", { { 1, 2, 3, 4 }, host->urid (LV2_ATOM__Int) } },
        { "not Base64", Lv2Host::text (stringType, "xyz") },
        { "a size its text cannot hold", Lv2Host::text (stringType, "2000000000.abcd") },
        { "bytes that are no state", Lv2Host::text (stringType, juce::MemoryBlock ("garbage!", 8).toBase64Encoding().toStdString()) },
        { "another instrument's state", Lv2Host::text (stringType, wrongRoot.toBase64Encoding().toStdString()) },
    };
    for (const auto& [what, property] : states)
    {
        // The block after the refusal matters, because a change taken over in run() would not show
        // before it. The maps are compared exactly, without a tolerance.
        EXPECT_NE (host->restore ({ { stateKey, property } }), LV2_STATE_SUCCESS) << what;
        host->run (64);
        EXPECT_EQ (heldValues (*host), before) << what;
    }

    // A refused state must not mark parameters as kept either, or this port move might be held
    // back.
    host->controls[10] = -4.0f;
    host->run (64);
    EXPECT_FLOAT_EQ (heldValues (*host)["gain"], -4.0f) << "the ports still lead";
}

TEST_F (Lv2Door, RunAllocatesNothingAtAnyRateAndBlockSize)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto host = load (rate);
        for (const int block : { 1, 64, 512, 4096, Lv2Host::maxBlock })
        {
            long allocations = 0;
            for (int n = 0; n < 24; ++n)
            {
                // Events are added in frame order, which holds down to a block of 1, where 0,
                // block / 2 and block - 1 are all frame 0.
                host->clearMidi();
                host->addMidi (0, { 0x90, static_cast<std::uint8_t> (36 + n), 100 });
                host->addMidi (block / 2, { 0xb0, 1, static_cast<std::uint8_t> (n * 5) });
                host->addMidi (block - 1, { 0xe0, 0, static_cast<std::uint8_t> (64 + n) });
                if (n % 6 == 5)
                    host->addMidi (block - 1, { 0xf0, 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 0x45, 0x45, 0x00, 0x00, 0xf7 });
                // Releases one note in four, the one started three blocks earlier: n = 7 ends note
                // 40. The others stay held, so voices pile up while run() is being counted.
                if (n % 4 == 3)
                    host->addMidi (block - 1, { 0x80, static_cast<std::uint8_t> (36 + n - 3), 0 });
                host->controls[10] = -static_cast<float> (n % 24);
                host->controls[9] = static_cast<float> (n % 10) * 10.0f;
                host->controls[1] = static_cast<float> (n % 2);

                // Starts after the events and ports are set, so that allocations made by the test
                // itself are not counted.
                const testing_support::ScopedAllocationCount counting;
                host->run (static_cast<std::uint32_t> (block));
                allocations += counting.count();
            }
            EXPECT_EQ (allocations, 0) << rate << " Hz, blocks of " << block;
        }
    }
}

TEST_F (Lv2Door, PlaysBitForBitAsTheProcessorDoesOnItsOwn)
{
    const auto* sound = factorySounds::named ("Alter Eber");
    ASSERT_NE (sound, nullptr);
    const auto values = valuesOf (sound->state);

    // As a host does it: prepared first, the values set before the first block.
    constexpr int block = 512;
    auto host = load();
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, block);
    for (int i = 0; i < 11; ++i)
    {
        // Both sides get the same value by different ways: the port in its own unit, such as 75
        // for a rough of 0.75, and the parameter normalised to 0..1.
        host->controls[static_cast<size_t> (i)] = values.at (ids[i]) * portScales[i];
        auto* parameter = processor.parameterState.getParameter (ids[i]);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values.at (ids[i])));
    }
    juce::AudioBuffer<float> buffer (2, block);

    int differing = 0;
    for (int n = 0; n < 60; ++n)
    {
        juce::MidiBuffer midi;
        host->clearMidi();
        // Sends the same bytes at the same frame to both sides, so a difference in the output
        // cannot come from the input.
        const auto add = [&] (int frame, std::vector<std::uint8_t> bytes)
        {
            host->addMidi (frame, bytes);
            midi.addEvent (bytes.data(), static_cast<int> (bytes.size()), frame);
        };
        if (n % 8 == 0)
            add (37 * (n % 5), { 0x90, static_cast<std::uint8_t> (40 + n), 110 });
        // Ends the note begun five blocks earlier: n = 13 releases note 48 from n = 8. The note of
        // block 56 would end in block 61, past the loop, so it is still held at the end.
        if (n % 8 == 5)
            add (300, { 0x80, static_cast<std::uint8_t> (40 + n - 5), 0 });
        // Falls while the note begun in block 16 is held, so the bend acts on a sounding voice.
        if (n == 20)
            add (100, { 0xe0, 0, 90 });

        host->run (block);
        processor.processBlock (buffer, midi);
        // Compares with != and no tolerance; a frame adds up to 2, one for each channel.
        for (int s = 0; s < block; ++s)
            differing += (host->left[static_cast<size_t> (s)] != buffer.getSample (0, s)) + (host->right[static_cast<size_t> (s)] != buffer.getSample (1, s));
    }
    EXPECT_EQ (differing, 0);
    // Two silent outputs would also agree, so the last block has to contain sound.
    EXPECT_GT (buffer.getMagnitude (0, block), 0.0f);
}
