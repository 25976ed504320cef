#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace testing_support;

// The host's threads as they really meet: the audio thread renders without pause while another
// thread moves parameters and saves and loads the state. Run under ThreadSanitizer this shows any
// data race between them; in any build the output has to stay finite and within full scale.
TEST (Threads, StateAndParameterTrafficBesideRunningAudio)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    std::atomic<long> badSamples { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (long block = 0; running.load() || block < 64; ++block)
        {
            midi.clear();
            if (block % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, 36 + (int) (block % 60), (juce::uint8) 100), 0);
            if (block % 8 == 4)
                midi.addEvent (juce::MidiMessage::noteOff (1 + (block - 4) % 16, 36 + (int) ((block - 4) % 60)), 17);
            processor.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const float s = buffer.getSample (c, i);
                    if (! std::isfinite (s) || std::abs (s) > 1.0f)
                        badSamples.fetch_add (1);
                }
            blocks.fetch_add (1);
        }
    });

    juce::Random random (42);
    BorstenharfeProcessor other;
    const auto otherState = saveState (other);
    for (int round = 0; round < 200; ++round)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (random.nextFloat());

        const auto state = saveState (processor);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        if (round % 10 == 0)
            processor.setStateInformation (otherState.getData(), static_cast<int> (otherState.getSize()));
    }
    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
}
