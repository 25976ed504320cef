#include "support/ProcessorFixture.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

using namespace testing_support;

// The host's threads as they really meet: the audio thread renders without pause while another
// thread moves parameters and saves and loads the state. Run under ThreadSanitizer this shows any
// data race between them; in any build the output has to stay finite and within full scale.
TEST (Threads, StateAndParameterTrafficBesideRunningAudio)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    RunningAudio audio (processor, 256, [] (long block, juce::MidiBuffer& midi)
    {
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1 + block % 16, 36 + (int) (block % 60), (juce::uint8) 100), 0);
        if (block % 8 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1 + (block - 4) % 16, 36 + (int) ((block - 4) % 60)), 17);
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
    audio.stop();

    EXPECT_GT (audio.blocks(), 0);
    EXPECT_EQ (audio.badSamples(), 0);
}
