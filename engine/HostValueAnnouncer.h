#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// An LV2 host learns a parameter's value only from the plug-in's patch:Set messages, and JUCE 7's
// LV2 wrapper sends one only for a parameter whose listeners were told of a change. Until then
// Ardour and jalv show 0 for each. The announcer tells the listeners every current value, unchanged,
// once the processor is prepared (the wrapper listens from then on) and after every loaded state,
// so the host shows the real values. Other formats ask the plug-in for its values and would take an
// announcement for an edit, so it speaks only under LV2.
class HostValueAnnouncer : private juce::ValueTree::Listener
{
public:
    HostValueAnnouncer (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~HostValueAnnouncer() override;

    // Not for the audio thread: listeners may allocate or lock.
    void announce();

private:
    // replaceState() makes the parameter state's tree another one.
    void valueTreeRedirected (juce::ValueTree&) override { announce(); }

    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE (HostValueAnnouncer)
};
