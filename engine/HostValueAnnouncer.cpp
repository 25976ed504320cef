/*
 * Repeats the parameters' current values to their listeners under LV2, on request or when the
 * state's tree is replaced.
 */
#include "engine/HostValueAnnouncer.h"

HostValueAnnouncer::HostValueAnnouncer (juce::AudioProcessor& p, juce::AudioProcessorValueTreeState& state)
    : processor (p), parameters (state)
{
    parameters.state.addListener (this);
}

HostValueAnnouncer::~HostValueAnnouncer()
{
    // Otherwise the tree would call a deleted listener.
    parameters.state.removeListener (this);
}

void HostValueAnnouncer::announce()
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
