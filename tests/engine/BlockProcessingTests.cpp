/*
 * Renders blocks through a BorstenharfeProcessor and checks what comes out: silence without notes,
 * controller and parameter values reaching the shared controls, and reverb levels following the
 * stall parameter. Each test prepares its processor first, then sets parameters or fills a MIDI
 * buffer, and reads the state after the block, since changes take effect there. The last two tests
 * count heap allocations: one proves that the counter sees just the thread that armed it, the
 * other relies on this to show that rendering allocates nothing.
 */
#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace testing_support;

namespace
{
// The largest absolute sample over all channels. A buffer with no channels or no samples gives 0.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}
} // namespace

TEST (Processor, AcceptsOnlyMonoOrStereoOutput)
{
    BorstenharfeProcessor processor;
    struct Case
    {
        juce::AudioChannelSet set;
        bool supported;
    };
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        // The layout holds one output bus and no input bus, so the answer depends on the output
        // set alone.
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (c.set);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.supported) << c.set.getDescription();
    }
}

// The processor is prepared for 512 samples, yet gets up to 8192 and as many as 8 channels; it has
// to cope with both, and with empty buffers.
TEST (Processor, SilenceInSilenceOutForAnyChannelCountAndLength)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    for (int channels : { 0, 1, 2, 8 })
        for (int length : { 0, 1, 512, 8192 })
        {
            juce::AudioBuffer<float> buffer (channels, length);
            // Starts from a non-zero signal, so silence afterwards means that the block overwrote
            // every channel and did not merely leave it alone.
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, length);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 0);
            renderBlock (processor, buffer, midi);
            EXPECT_EQ (peakOf (buffer), 0.0f) << channels << " channels, " << length << " samples";
            // The block consumes its events. Later tests reuse the same buffer and depend on this,
            // or old events would play again.
            EXPECT_TRUE (midi.isEmpty());
        }
}

TEST (Processor, ModWheelTakesTheLastControllerOneOfTheBlockAndHoldsOutsideTheMpeZones)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Channel does not matter without MPE: the later controller 1, value 64 on channel 5, wins
    // over the 10 on channel 3. The event at sample 200 is controller 2 and must not count, so the
    // wheel ends at 64 / 127 = 0.5039.
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, 10), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 1, 64), 100);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 2, 99), 200);
    renderBlock (processor, buffer, midi);
    EXPECT_FLOAT_EQ (processor.getSharedControls().modWheel, 64.0f / 127.0f);
    EXPECT_NEAR (processor.getSharedControls().modWheel, 0.5039370f, 1e-7f);

    // The buffer is empty now, so this block shows that the wheel keeps its value when no event
    // arrives.
    renderBlock (processor, buffer, midi);
    EXPECT_FLOAT_EQ (processor.getSharedControls().modWheel, 64.0f / 127.0f);

    // Sample 511 is the last of the block, and its event still belongs to it.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 511);
    renderBlock (processor, buffer, midi);
    EXPECT_EQ (processor.getSharedControls().modWheel, 1.0f);

    // Under MPE a zone's controller 1 belongs to its notes (the synthesiser's MPE tests): only the
    // channels outside the zones move the block's wheel.
    processor.setMpeLayout (MpeLayout::lowerZone (7));
    // The lower zone with seven members takes channel 1 as master and 2 to 8 as members, so
    // channel 12 is outside. The later events on 3 and 1 must not override it, and the wheel falls
    // from 1 to 64 / 127.
    midi.addEvent (juce::MidiMessage::controllerEvent (12, 1, 64), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (3, 1, 10), 100);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 20), 200);
    renderBlock (processor, buffer, midi);
    EXPECT_EQ (processor.getSharedControls().modWheel, 64.0f / 127.0f);
}

TEST (Processor, ParametersReachTheVoiceControlsEveryBlock)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    // Setting a parameter alone is not enough here: the shared controls are read after the next
    // block, which carries the values over.
    setValue (processor, "call", 3.0f);
    setValue (processor, "spike", 0.25f);
    setValue (processor, "age", -0.5f);
    setValue (processor, "release", 1.5f);
    setValue (processor, "source", 1.0f);
    setValue (processor, "tune", 0.1f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    renderBlock (processor, buffer, midi);

    const auto& shared = processor.getSharedControls();
    EXPECT_EQ (shared.controls.call, 3);
    EXPECT_FLOAT_EQ (shared.controls.spike, 0.25f);
    EXPECT_FLOAT_EQ (shared.controls.age, -0.5f);
    EXPECT_FLOAT_EQ (shared.controls.release, 1.5f);
    EXPECT_FLOAT_EQ (shared.controls.tune, 0.1f);
    // The source parameter arrives as a flag, with 1 meaning recordings.
    EXPECT_TRUE (shared.useRecordings);
}

TEST (Processor, StallSetsTheReverbLevels)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // Levels are compared with the value read back from the parameter, as it may differ slightly
    // from the one set. At 1 the wet level is 0.7 and the dry 0.65; at 0.18 they are 0.126 and
    // 0.937. Size, damping, width and freeze stay fixed throughout.
    for (float stall : { 0.0f, 0.18f, 0.181f, 1.0f })
    {
        setValue (processor, "stall", stall);
        renderBlock (processor, buffer, midi);
        const auto room = processor.getReverb().getParameters();
        EXPECT_FLOAT_EQ (room.wetLevel, 0.7f * rawValue (processor, "stall"));
        EXPECT_FLOAT_EQ (room.dryLevel, 1.0f - 0.35f * rawValue (processor, "stall"));
        EXPECT_FLOAT_EQ (room.roomSize, 0.42f);
        EXPECT_FLOAT_EQ (room.damping, 0.62f);
        EXPECT_FLOAT_EQ (room.width, 0.85f);
        EXPECT_FLOAT_EQ (room.freezeMode, 0.0f);
    }
}

// The allocation tests below count what the audio thread allocates around processBlock, and only
// that: JUCE's own threads allocate whenever they like (JUCE 8's timer thread posts its messages
// from the start), which would make them fail at random; and a counter that missed the thread's own
// allocations would let every one of them pass.
TEST (RealTime, AllocationCounterCountsTheArmingThreadOnly)
{
    static void* volatile kept = nullptr; // keeps the compiler from leaving the allocations out
    std::atomic<bool> go { false }, done { false };
    // Started before the counter is armed, as creating a thread may itself allocate on this one.
    // It waits for the go signal so that its malloc falls inside the counted span.
    std::thread other ([&]
                       {
                           while (! go)
                               std::this_thread::yield();
                           kept = std::malloc (64);
                           std::free (kept);
                           done = true;
                       });

    long foreign = 0, own = 0;
    {
        ScopedAllocationCount counting;
        go = true;
        // Waiting for done puts the other thread's malloc before the reading of foreign. It also
        // orders the two threads' writes to kept, which is not atomic itself.
        while (! done)
            std::this_thread::yield();
        foreign = counting.count();
        kept = std::malloc (64);
        // Only the difference counts as this thread's own, so a foreign allocation that slipped in
        // would not be reported twice.
        own = counting.count() - foreign;
    }
    // Freeing, joining and the checks come after the counting scope, which keeps their heap use
    // out of it.
    std::free (kept);
    other.join();

    EXPECT_EQ (foreign, 0);
    EXPECT_EQ (own, 1);
}

TEST (RealTime, ProcessBlockAllocatesNothing)
{
    for (const auto engine : { pig::VoiceEngine::fast, pig::VoiceEngine::exact })
    {
        SCOPED_TRACE (engine == pig::VoiceEngine::fast ? "fast" : "exact");
        BorstenharfeProcessor processor;
        processor.setVoiceEngine (engine);
        processor.prepareToPlay (48000.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        renderBlock (processor, buffer, midi); // first block after prepare

        long allocations = 0;
        // 600 blocks of 512 samples at 48 kHz are 6.4 seconds: 200 blocks (2.1 s) with notes, then
        // 400 (4.3 s) to ring out.
        for (int block = 0; block < 600; ++block)
        {
            // Every 20 blocks, 35 notes start together, spread over the odd channels and at
            // different samples: note 30 goes to channel 15 at sample 30. They are released ten
            // blocks later with the same channel and note, as a note-off must match its note-on.
            if (block % 20 == 0 && block < 200)
                for (int note = 30; note < 100; note += 2)
                    midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, note, (juce::uint8) 100), note % 512);
            // Goes on after block 200, so note-offs without a held note are covered as well.
            if (block % 20 == 10)
                for (int note = 30; note < 100; note += 2)
                    midi.addEvent (juce::MidiMessage::noteOff (1 + note % 16, note), note % 512);
            if (block % 13 == 0)
            {
                // A host's SysEx, longer than a MidiMessage holds without the heap.
                const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0xf7 };
                midi.addEvent (sysex, static_cast<int> (sizeof (sysex)), 7);
            }
            if (block % 7 == 0)
            {
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 3);
                // The remainder keeps the wheel within its 14 bits, 0 to 16383; block 7 gives 679.
                // These events also continue to the end and must not keep the stall awake.
                midi.addEvent (juce::MidiMessage::pitchWheel (1, (block * 97) % 16384), 5);
            }
            // Parameter changes come from the host's thread; only the block itself is counted. After
            // block 200 the notes stop; four seconds later the stall has rung out and sleeps.
            if (block < 200)
            {
                // Stall runs through 0 to 0.9 and gain through 0 to -23, so that the levels change
                // from block to block while notes sound.
                setValue (processor, "stall", static_cast<float> (block % 10) / 10.0f);
                setValue (processor, "gain", -static_cast<float> (block % 24));
            }

            // Armed anew for each block, after the events and parameters are in place, and read
            // before the scope ends.
            ScopedAllocationCount counting;
            renderBlock (processor, buffer, midi);
            allocations += counting.count();
        }
        EXPECT_EQ (allocations, 0);
        // Sleep is asserted for the fast engine only; the exact one is held just to the allocation
        // count.
        if (engine == pig::VoiceEngine::fast)
            EXPECT_TRUE (processor.isStallAsleep());
    }
}
