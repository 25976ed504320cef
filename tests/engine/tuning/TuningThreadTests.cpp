// The tuning's threads as a host has them: the audio thread plays tuning messages without pause
// while other threads load scales and mappings, save and load states and read which keys sound.
// Run under ThreadSanitizer (scripts/test-sanitizers tsan) this shows any data race between them.

#include "support/ProcessorFixture.h"
#include "support/RunningAudio.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <thread>

using namespace testing_support;

TEST (Threads, TuningTrafficBesideRunningAudio)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto dump = bulkTuningDump ([] (int key) { return 60.0 + (key - 60) * 12.0 / 22.0; });
    const auto change = singleNoteTuningChange (true, { { 60, 60.3 }, { 64, 63.9 } });
    RunningAudio audio (processor, 256, [&] (long block, juce::MidiBuffer& midi)
    {
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + static_cast<int> (block % 48), static_cast<juce::uint8> (100)), 0);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 17);
        if (block % 16 == 3)
            midi.addEvent (dump.data(), static_cast<int> (dump.size()), 9);
        if (block % 16 == 11)
            midi.addEvent (change.data(), static_cast<int> (change.size()), 100);
    });

    // The editor's stall asks which keys sound, on a thread of its own.
    std::thread stall ([&]
    {
        long sounding = 0;
        while (audio.isRunning())
            for (int key = 0; key < 128; ++key)
                sounding += processor.getTuning().keySounds (key) ? 1 : 0;
        EXPECT_GT (sounding, 0);
    });

    BorstenharfeProcessor other;
    const auto otherState = saveState (other);
    for (int round = 0; round < 200; ++round)
    {
        auto& tuning = processor.getTuning();
        switch (round % 5)
        {
            case 0: EXPECT_FALSE (tuning.loadScale (equalDivisionsText (5 + round % 31), "edo.scl")); break;
            case 1: EXPECT_FALSE (tuning.loadMapping (round % 2 == 0 ? whiteKeysText : fiveOfTwelveText, "map.kbm")); break;
            case 2: tuning.backToEqualTemperament(); break;
            default: break;
        }
        const auto state = saveState (processor);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        if (round % 10 == 0)
            processor.setStateInformation (otherState.getData(), static_cast<int> (otherState.getSize()));
        tuning.scaleDescription();
        tuning.numKeysRetunedByMidi();
    }
    audio.stop();
    stall.join();

    EXPECT_GT (audio.blocks(), 0);
    EXPECT_EQ (audio.badSamples(), 0);
}
