// MIDI Tuning Standard messages through the processor: each takes effect at its place among the
// notes; the real-time forms retune sounding notes too; nothing on the way allocates.

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
constexpr int blockSize = 512;

// The position is a sample within the block. JUCE keeps events sorted by it and leaves those at
// the same sample in the order they were added, so the order of calls decides what a note there
// hears.
void addSysEx (juce::MidiBuffer& midi, const SysExBytes& bytes, int position)
{
    midi.addEvent (bytes.data(), static_cast<int> (bytes.size()), position);
}

// The key pitch of the newest note of this key, as its generator has it; NaN when none sounds.
float soundingKeyPitch (const BorstenharfeProcessor& processor, int key)
{
    const auto& synthesiser = processor.getSynthesiser();
    // A key struck twice may hold two voices, the older still sounding. The search keeps the one
    // started last, so the result belongs to the latest stroke.
    const PigSynthVoice* newest = nullptr;
    for (int i = 0; i < synthesiser.getNumVoices(); ++i)
        if (const auto* voice = dynamic_cast<const PigSynthVoice*> (synthesiser.getVoice (i)))
            if (voice->isVoiceActive() && voice->getCurrentlyPlayingNote() == key && (newest == nullptr || newest->wasStartedBefore (*voice)))
                newest = voice;
    if (newest == nullptr)
        return std::nanf ("");
    return newest->isUsingSample() ? newest->getSampled().keyPitch : newest->getSynth().keyPitch;
}

// Counts every active voice, including one whose key has been released but which still sounds.
int busyVoices (const BorstenharfeProcessor& processor)
{
    int busy = 0;
    for (int i = 0; i < processor.getSynthesiser().getNumVoices(); ++i)
        busy += processor.getSynthesiser().getVoice (i)->isVoiceActive() ? 1 : 0;
    return busy;
}

// Key pitch counted in equal-tempered semitones, with key 60 as the fixed point: key 62 gives
// 61.263 and key 79, nineteen steps up, gives 72.
double nineteenEqual (int key) { return 60.0 + (key - 60) * 12.0 / 19.0; }

// A prepared processor with the buffer it renders into. The engine is chosen before preparation,
// so each test starts on the engine it names.
struct Playing
{
    BorstenharfeProcessor processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };

    explicit Playing (pig::VoiceEngine engine = pig::VoiceEngine::exact)
    {
        processor.setVoiceEngine (engine);
        processor.prepareToPlay (48000.0, blockSize);
    }

    void play (juce::MidiBuffer& midi) { processor.processBlock (buffer, midi); }
    // The named parameter is an lvalue, so this call reaches the overload above and doesn't
    // recurse. It lets a test pass a temporary, or nothing for a block without MIDI.
    void play (juce::MidiBuffer&& midi = {}) { play (midi); }
};

juce::MidiBuffer noteOn (int key, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), position);
    return midi;
}
} // namespace

TEST (TuningMessages, ADumpRetunesTheNotesStruckAfterItInTheSameBlock)
{
    Playing playing;
    playing.play (noteOn (60));

    // The events surround the dump on purpose: key 64 before it, key 62 at its very sample but
    // added later, key 79 well after it.
    auto midi = noteOn (64, 50);
    addSysEx (midi, bulkTuningDump (nineteenEqual), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, static_cast<juce::uint8> (100)), 100); // after the dump at its sample
    midi.addEvent (juce::MidiMessage::noteOn (1, 79, static_cast<juce::uint8> (100)), 300);
    playing.play (midi);

    EXPECT_EQ (soundingKeyPitch (playing.processor, 60), 60.0f) << "a dump is not real-time: sounding notes stay";
    EXPECT_EQ (soundingKeyPitch (playing.processor, 64), 64.0f) << "struck before the dump";
    // The message carries pitch in steps of 1/16384 semitone, about 0.00006, so the tolerance
    // allows for that rounding.
    EXPECT_NEAR (soundingKeyPitch (playing.processor, 62), nineteenEqual (62), 1e-4);
    EXPECT_NEAR (soundingKeyPitch (playing.processor, 79), 72.0, 1e-4);
    // The dump names all 128 keys, and each counts as retuned, even key 60, whose pitch it leaves
    // at 60.
    EXPECT_EQ (playing.processor.getTuning().numKeysRetunedByMidi(), 128);
}

TEST (TuningMessages, RealTimeChangesRetuneSoundingNotesAndNonRealTimeOnesDoNot)
{
    for (const auto engine : { pig::VoiceEngine::exact, pig::VoiceEngine::fast })
        for (const bool recorded : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << (engine == pig::VoiceEngine::fast ? "fast " : "exact ") << (recorded ? "recorded" : "synthetic"));
            Playing playing (engine);
            setValue (playing.processor, "source", recorded ? 1.0f : 0.0f);
            auto midi = noteOn (60);
            midi.addEvent (juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (100)), 0);
            playing.play (midi);

            midi.clear();
            // The first argument picks the real-time form: key 60 gets it while sounding, key 67
            // gets the other form.
            addSysEx (midi, singleNoteTuningChange (true, { { 60, 60.5 } }), 200);
            addSysEx (midi, singleNoteTuningChange (false, { { 67, 66.75 } }, true), 300);
            playing.play (midi);
            // 60.5 and 66.75 are whole multiples of 1/16384, so they survive the message exactly
            // and need no tolerance.
            EXPECT_EQ (soundingKeyPitch (playing.processor, 60), 60.5f);
            EXPECT_EQ (soundingKeyPitch (playing.processor, 67), 67.0f);

            // The earlier voice of key 67 was never released; the helper reads the newer one,
            // which took its pitch when struck.
            playing.play (noteOn (67));
            EXPECT_EQ (soundingKeyPitch (playing.processor, 67), 66.75f) << "struck again after the change";
        }
}

TEST (TuningMessages, ReachTheTuningInABlockTooFullToFilter)
{
    // Far more MIDI than any host sends in one block: it is passed on whole, SysEx and all.
    Playing playing;
    juce::MidiBuffer midi;
    // 4000 controllers over 512 samples, seven or eight on each.
    for (int i = 0; i < 4000; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, i % 128), i % blockSize);
    // Added last, yet sorted in at sample 10, ahead of the note at 20 that has to take its pitch.
    addSysEx (midi, singleNoteTuningChange (false, { { 60, 59.5 } }), 10);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 20);
    playing.play (midi);
    EXPECT_EQ (soundingKeyPitch (playing.processor, 60), 59.5f);
}

TEST (TuningMessages, UnmappedKeysTakeNoVoiceUntilAMessageTunesThem)
{
    Playing playing;
    ASSERT_FALSE (playing.processor.getTuning().loadScale (justMajorText, "ptolemy.scl"));
    ASSERT_FALSE (playing.processor.getTuning().loadMapping (whiteKeysText, "white.kbm"));
    EXPECT_FALSE (playing.processor.getTuning().keySounds (61));
    EXPECT_TRUE (playing.processor.getTuning().keySounds (60));

    // Every voice busy, then a black key: nothing is stolen for it.
    juce::MidiBuffer midi;
    // Walks up from key 24 and counts only keys the mapping lets sound, so 32 notes are really
    // held.
    for (int key = 24, held = 0; held < 32; ++key)
        if (justMajorFrequency (key) > 0.0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);
            ++held;
        }
    playing.play (midi);
    // The count is measured before the silent key is struck; the next block must leave it
    // unchanged.
    const int busy = busyVoices (playing.processor);
    playing.play (noteOn (61));
    EXPECT_EQ (busyVoices (playing.processor), busy);
    EXPECT_TRUE (std::isnan (soundingKeyPitch (playing.processor, 61)));

    midi = {};
    addSysEx (midi, singleNoteTuningChange (false, { { 61, 61.1 } }), 0);
    // Lets the held notes go before key 61 is struck at sample 5, by which time the change at
    // sample 0 has tuned it.
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, static_cast<juce::uint8> (100)), 5);
    playing.play (midi);
    // 0.1 semitone is 1638.4 steps and the message holds whole ones, so the result may be off by
    // up to one step.
    EXPECT_NEAR (soundingKeyPitch (playing.processor, 61), 61.1f, 1.0f / 16384.0f);
    EXPECT_TRUE (playing.processor.getTuning().keySounds (61));
}

TEST (RealTime, TuningMessagesAndNewTablesAllocateNothing)
{
    for (const auto engine : { pig::VoiceEngine::fast, pig::VoiceEngine::exact })
    {
        SCOPED_TRACE (engine == pig::VoiceEngine::fast ? "fast" : "exact");
        Playing playing (engine);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        // A first block runs uncounted, so allocations are counted only once the processor is
        // running.
        playing.play (midi);

        // Built once outside the loop and sent again in every fourth block.
        const auto dump = bulkTuningDump (nineteenEqual);
        long allocations = 0;
        for (int block = 0; block < 200; ++block)
        {
            midi.clear();
            if (block % 10 == 0)
                for (int key = 40; key < 90; key += 5)
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (90)), key);
            if (block % 10 == 7)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            if (block % 4 == 1)
                addSysEx (midi, dump, 17);
            if (block % 4 == 2)
                addSysEx (midi, singleNoteTuningChange (true, { { 45, 45.3 }, { 50, 49.9 }, { 80, 80.01 } }), 200);
            // Sample 511 is the last of the block, so this change arrives with a single sample
            // left to render.
            if (block % 4 == 3)
                addSysEx (midi, singleNoteTuningChange (false, { { 55, 55.5 } }, true), 511);
            // Scales and mappings are loaded on other threads; only the block itself is counted.
            if (block % 25 == 5)
                ASSERT_FALSE (playing.processor.getTuning().loadScale (equalDivisionsText (5 + block / 25), "edo.scl"));
            if (block % 25 == 15)
                ASSERT_FALSE (playing.processor.getTuning().loadMapping (fiveOfTwelveText, "five.kbm"));

            // Made after the MIDI is filled and the files are loaded, and read before it goes out
            // of scope, so that only the processor's own work counts.
            ScopedAllocationCount counting;
            playing.play (midi);
            allocations += counting.count();
        }
        EXPECT_EQ (allocations, 0);
    }
}
