#include "engine/BorstenharfeProcessor.h"

void BorstenharfeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BorstenharfeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml != nullptr && xml->hasTagName (parameterState.state.getType()))
        parameterState.replaceState (juce::ValueTree::fromXml (*xml));
}
