#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// An LV2 host learns a parameter's value only from the plug-in's patch:Set messages, and JUCE 7's
// LV2 wrapper sends one only for a parameter whose listeners were told of a change. The announcer
// tells the listeners every current value, unchanged, once the processor is prepared (the wrapper
// listens from then on and sends them in its next run) and after every loaded state. Other formats
// ask the plug-in for its values and would take an announcement for an edit, so it speaks only
// under LV2. Ardour 7.3 runs a new plug-in once on its own to learn its latency and drops what it
// says there; it would not show the values anyway, as its controls for LV2 parameters show only
// what Ardour itself set.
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
