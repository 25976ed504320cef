#include "engine/BorstenharfeProcessor.h"

#include <algorithm>

namespace
{
// A loaded document that leaves a parameter out should leave that parameter alone. JUCE 7.0.5's
// state tree would reset it to its default, so the missing ones are added with their current values,
// appended in ID order.
void keepParametersTheDocumentLeavesOut (juce::ValueTree& loaded, const BorstenharfeProcessor& processor)
{
    const juce::Identifier paramType ("PARAM"), idProperty ("id"), valueProperty ("value");

    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    std::sort (ids.begin(), ids.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : ids)
    {
        if (loaded.getChildWithProperty (idProperty, id).isValid())
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, processor.parameterState.getRawParameterValue (id)->load(), nullptr);
        loaded.appendChild (child, nullptr);
    }
}
} // namespace

void BorstenharfeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BorstenharfeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    auto loaded = juce::ValueTree::fromXml (*xml);
    keepParametersTheDocumentLeavesOut (loaded, *this);
    parameterState.replaceState (loaded);
}
