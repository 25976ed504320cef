// The MIDI Tuning Standard's messages, and the audio thread's tuning that plays them.

#include "support/TuningMessages.h"
#include "voices/tuning/LiveTuning.h"
#include "voices/tuning/TuningStandard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
using namespace testing_support;
using Bytes = SysExBytes;

// Feeds MIDI tuning messages to the parser and to LiveTuning, and checks which keys end up at
// which pitch. The parser tests go through read, which turns raw bytes into a Retuning: a count
// with that many keys and pitches. The LiveTuning tests follow the order a block needs:
// beginBlock, then cue to store a message, then retune to apply it where the cue is played. Whole
// tables take another path, from handOver on one thread to the next beginBlock on the other, and
// the last test runs both threads at once.
bool read (const Bytes& bytes, pig::mts::Retuning& retuning)
{
    return pig::mts::read (bytes.data(), static_cast<int32_t> (bytes.size()), retuning);
}

double nineteenEqual (int key) { return 60.0 + (key - 60) * 12.0 / 19.0; }
// Even keys move up by half a semitone; odd keys answer -1, and the dump test expects those to be
// absent from the result, leaving 64 of 128.
double everyOtherKeyUnchanged (int key) { return key % 2 == 0 ? key + 0.5 : -1.0; }
} // namespace

TEST (TuningStandard, BulkDumpsRetuneEveryKeyButTheUnchangedOnes)
{
    for (const bool withBank : { false, true })
    {
        SCOPED_TRACE (withBank ? "with bank" : "without bank");
        pig::mts::Retuning retuning;
        ASSERT_TRUE (read (bulkTuningDump (nineteenEqual, withBank), retuning));
        EXPECT_FALSE (retuning.realTime);
        ASSERT_EQ (retuning.count, 128);
        for (int i = 0; i < 128; ++i)
        {
            EXPECT_EQ (retuning.key[i], i);
            // The message holds the fraction of a semitone in 14 bits, so rounding to the nearest
            // step is off by at most half of 1/16384.
            EXPECT_NEAR (retuning.pitch[i], nineteenEqual (i), 0.5 / 16384.0);
        }

        ASSERT_TRUE (read (bulkTuningDump (everyOtherKeyUnchanged, withBank), retuning));
        ASSERT_EQ (retuning.count, 64);
        // Changed keys are packed without gaps: slot 0 is key 0 and slot 1 is key 2, so an index
        // here is not a key number.
        EXPECT_EQ (retuning.key[1], 2);
        EXPECT_EQ (retuning.pitch[1], 2.5f);
    }
}

TEST (TuningStandard, SingleNoteChangesInEveryForm)
{
    for (const bool realTime : { false, true })
        for (const bool withBank : { false, true })
        {
            pig::mts::Retuning retuning;
            // 16382 is the largest fraction that key 127 can carry, because the standard reserves
            // the pattern of all ones (127 with 16383) for "no change".
            ASSERT_TRUE (read (singleNoteTuningChange (realTime, { { 60, 60.25 }, { 127, 127.0 + 16382.0 / 16384.0 } }, withBank), retuning));
            EXPECT_EQ (retuning.realTime, realTime);
            ASSERT_EQ (retuning.count, 2);
            EXPECT_EQ (retuning.key[0], 60);
            EXPECT_EQ (retuning.pitch[0], 60.25f);
            EXPECT_EQ (retuning.pitch[1], 127.0f + 16382.0f / 16384.0f) << "the fraction is exact in a float";
        }
}

TEST (TuningStandard, RefusesWhatIsNotAWholeTuningMessage)
{
    auto dump = bulkTuningDump (nineteenEqual);
    auto change = singleNoteTuningChange (true, { { 60, 61.0 } });
    std::vector<std::pair<const char*, Bytes>> refused = {
        { "truncated dump", Bytes (dump.begin(), dump.begin() + 300) },
        { "dump one byte short", [&] { auto b = dump; b.erase (b.begin() + 30); return b; }() },
        { "status byte inside", [&] { auto b = change; b[8] = 0x90; return b; }() },
        { "count larger than the changes", [&] { auto b = change; b[6] = 2; return b; }() },
        { "tuning dump request", Bytes { 0xf0, 0x7e, 0x00, 0x08, 0x00, 0x05, 0xf7 } },
        { "other universal message", Bytes { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 } },
        { "manufacturer SysEx", Bytes { 0xf0, 0x43, 0x10, 0x08, 0x02, 0x00, 0x01, 60, 60, 0, 0, 0xf7 } },
        { "note on", Bytes { 0x90, 60, 100 } },
        { "nothing", Bytes {} },
    };

    for (const auto& [name, bytes] : refused)
    {
        SCOPED_TRACE (name);
        pig::mts::Retuning retuning;
        // A marker value: a refused message must leave the caller's count as it was, not reset it
        // to 0.
        retuning.count = 7;
        EXPECT_FALSE (read (bytes, retuning));
        EXPECT_EQ (retuning.count, 7);
    }

    pig::mts::Retuning retuning;
    change.pop_back();
    EXPECT_TRUE (read (change, retuning)) << "the closing F7 may be missing";
}

TEST (LiveTuning, CuedMessagesRetuneTheTableAndAreMirroredForTheState)
{
    pig::LiveTuning live;
    live.beginBlock();
    EXPECT_EQ (live.keys().pitch[61], 61.0f);
    // NaN marks a key that no MIDI message has retuned, which keeps it distinct from a key retuned
    // to its ordinary pitch.
    EXPECT_TRUE (std::isnan (live.retunedByMidi (61)));

    const auto change = singleNoteTuningChange (false, { { 61, 61.5 } });
    uint8_t cue[pig::LiveTuning::cueSize];
    // The cue is a small SysEx message of its own, framed by F0 and F7, that stands in for the
    // full one. Storing it leaves the table alone; retune later finds the stored change through
    // it.
    ASSERT_TRUE (live.cue (change.data(), static_cast<int32_t> (change.size()), cue));
    EXPECT_EQ (cue[0], 0xf0);
    EXPECT_EQ (cue[3], 0xf7);
    EXPECT_EQ (live.keys().pitch[61], 61.0f) << "a cue retunes only where it is played";

    pig::mts::Retuning applied;
    ASSERT_TRUE (live.retune (cue, pig::LiveTuning::cueSize, applied));
    EXPECT_EQ (live.keys().pitch[61], 61.5f);
    EXPECT_EQ (live.retunedByMidi (61), 61.5f);

    const Bytes notTuning { 0xf0, 0x43, 0x00, 0xf7 };
    EXPECT_FALSE (live.cue (notTuning.data(), 4, cue));
    live.beginBlock();
    const uint8_t staleCue[] = { 0xf0, 0x7d, 0x00, 0xf7 };
    EXPECT_FALSE (live.retune (staleCue, 4, applied)) << "last block's cues are gone";
}

TEST (LiveTuning, AHandedOverTableArrivesWholeAtTheNextBlock)
{
    pig::LiveTuning live;
    pig::LiveTuning::HandOver quarterTones { pig::KeyTuning::equalTemperament(), {} };
    for (int key = 0; key < 128; ++key)
    {
        quarterTones.keys.pitch[key] = 60.0f + 0.5f * static_cast<float> (key - 60);
        quarterTones.retunedByMidi[key] = std::nanf ("");
    }
    quarterTones.retunedByMidi[3] = 4.0f;

    live.handOver (quarterTones);
    EXPECT_EQ (live.keys().pitch[62], 62.0f) << "not before the next block";
    EXPECT_EQ (live.retunedByMidi (3), 4.0f) << "but a state saved now already says so";
    live.beginBlock();
    EXPECT_EQ (live.keys().pitch[62], 61.0f);

    // A writer handing over tables while the reader takes them: every table the reader sees is
    // one of the writer's, whole.
    pig::LiveTuning::HandOver table = quarterTones;
    // Starts from a uniform table of zeros, since the quarter tones differ from key to key and
    // would fail the check that all 128 pitches are equal.
    for (auto& pitch : table.keys.pitch)
        pitch = 0.0f;
    live.handOver (table);
    live.beginBlock();
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int round = 1; round <= 20000; ++round)
        {
            for (int key = 0; key < 128; ++key)
                table.keys.pitch[key] = static_cast<float> (round);
            live.handOver (table);
        }
        done = true;
    });
    float last = 0.0f;
    while (! done)
    {
        live.beginBlock();
        const float first = live.keys().pitch[0];
        for (int key = 1; key < 128; ++key)
            ASSERT_EQ (live.keys().pitch[key], first);
        // The reader may see the same table twice or skip some, but it must not go back to an
        // older round.
        ASSERT_GE (first, last);
        last = first;
    }
    writer.join();
    // The loop can end before the reader has taken the last table, so one more block after the
    // join fetches round 20000.
    live.beginBlock();
    EXPECT_EQ (live.keys().pitch[127], 20000.0f);
}
