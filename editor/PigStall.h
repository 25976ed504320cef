#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// Seven cartoon pigs, one per octave from C1 to B7, that wake, hop and call while keys of their
// octave are held. It only watches the keyboard state and the "call" value; mouse input falls through.
class PigStall : public juce::Component,
                 public juce::Timer
{
public:
    static constexpr int numPigs = 7;
    static constexpr int lowestNote = 24;

    PigStall (juce::MidiKeyboardState& keyboardState, std::atomic<float>* callParameter);

    void paint (juce::Graphics&) override;
    void timerCallback() override;

    // The bubble's first line for a "call" choice and the note it shows.
    static juce::String callWord (int callChoice, int note);
    // The note's equal-tempered frequency as the bubble writes it, without the unit.
    static juce::String frequencyText (int note);
    // The bubble's second line: note name, frequency and unit.
    static juce::String noteLine (int note);
    // The two labels on the floor under a pig.
    static juce::String pigName (int pig);
    static juce::String octaveRange (int pig);
    static bool showsBubble (float activity, int note) noexcept { return activity > 0.03f && note >= 0; }
    static bool showsSoundArcs (float activity) noexcept { return activity > 0.05f; }

    // Read-only views for tests.
    float getActivity (int pig) const noexcept { return activity[(size_t) pig]; }
    int getLastNote (int pig) const noexcept { return lastNote[(size_t) pig]; }
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

private:
    void update();
    void paintPig (juce::Graphics&, int pig, float slotWidth, float floorTop) const;
    void paintBubble (juce::Graphics&, int pig, float slotWidth, float floorTop, int callChoice) const;

    juce::MidiKeyboardState& keyboardState;
    std::atomic<float>* callParameter;
    std::array<float, numPigs> activity {};
    std::array<int, numPigs> lastNote;
    float phase = 0.0f;
    bool wasActive = true;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PigStall)
};
