#include "support/ProcessorFixture.h"
#include "support/RunningAudio.h"

#include <gtest/gtest.h>

using namespace testing_support;

// The host's threads as they really meet: the audio thread renders without pause while another
// thread moves parameters, switches MPE zones and saves and loads the state. Run under
// ThreadSanitizer this shows any data race between them; in any build the output has to stay
// finite and within full scale.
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
        // Member channels' expression, and now and then a controller switching MPE off (RPN 6, no members).
        midi.addEvent (juce::MidiMessage::pitchWheel (1 + block % 16, static_cast<int> (block * 997 % 16384)), 30);
        midi.addEvent (juce::MidiMessage::channelPressureChange (1 + block % 16, static_cast<int> (block % 128)), 31);
        if (block % 50 == 25)
            for (const auto& [controller, value] : { std::pair { 101, 0 }, { 100, 6 }, { 6, 0 } })
                midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 40);
    });

    juce::Random random (42);
    BorstenharfeProcessor other;
    other.setMpeLayout (MpeLayout::lowerZone (15));
    const auto otherState = saveState (other);
    for (int round = 0; round < 200; ++round)
    {
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (random.nextFloat());

        const auto state = saveState (processor);
        processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        if (round % 10 == 0)
            processor.setStateInformation (otherState.getData(), static_cast<int> (otherState.getSize()));
        if (round % 10 == 5)
            processor.setMpeLayout (processor.getMpeLayout().isActive() ? MpeLayout() : MpeLayout::lowerZone (7));
    }
    audio.stop();

    EXPECT_GT (audio.blocks(), 0);
    EXPECT_EQ (audio.badSamples(), 0);
}
