#include "voices/PigSynthesiser.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
// Asks the synthesiser's own choice of voice to steal beside juce::Synthesiser's.
class StealingSynthesiser : public PigSynthesiser
{
public:
    juce::SynthesiserVoice* ours (int note) const { return findVoiceToSteal (getSound (0).get(), 1, note); }
    juce::SynthesiserVoice* juces (int note) const { return juce::Synthesiser::findVoiceToSteal (getSound (0).get(), 1, note); }
};
} // namespace

// A random walk of notes on and off with the sustain pedal, eight voices all busy: at every step
// the choice of voice to steal is the one juce::Synthesiser would make.
TEST (VoiceStealing, ChoosesAsJuceSynthesiserDoesWithoutItsList)
{
    pig::SharedControls shared;
    StealingSynthesiser synthesiser;
    for (int i = 0; i < 8; ++i)
        synthesiser.addVoice (new PigSynthVoice (&shared));
    synthesiser.addSound (new PigSound());
    synthesiser.setNoteStealingEnabled (true);
    synthesiser.setCurrentPlaybackSampleRate (48000.0);
    synthesiser.prepareVoices (shared);

    std::mt19937 random (7);
    std::uniform_int_distribution<int> notes (40, 60);
    int compared = 0;
    for (int step = 0; step < 20000; ++step)
    {
        const int note = notes (random);
        switch (random() % 8)
        {
            case 0: synthesiser.handleSustainPedal (1, random() % 2 == 0); break;
            case 1:
            case 2:
            case 3: synthesiser.noteOff (1, note, 0.0f, true); break;
            default: synthesiser.noteOn (1, note, 0.8f); break;
        }

        bool allBusy = true;
        for (int i = 0; i < synthesiser.getNumVoices(); ++i)
            allBusy = allBusy && synthesiser.getVoice (i)->isVoiceActive();
        if (! allBusy)
            continue;

        const int wanted = notes (random);
        ASSERT_EQ (synthesiser.ours (wanted), synthesiser.juces (wanted)) << "step " << step;
        ++compared;
    }
    EXPECT_GT (compared, 1000);
}
