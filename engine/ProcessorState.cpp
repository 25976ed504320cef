#include "engine/BorstenharfeProcessor.h"
#include "engine/StateTextScreen.h"

#include <cmath>

namespace
{
// The XML parser keeps a repeated attribute twice; a value tree built from such an element answers
// with the first while its next save writes only the last. The last one is kept, throughout.
void dropRepeatedAttributes (juce::XmlElement& element)
{
    juce::StringArray names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        if (const int known = names.indexOf (name); known >= 0)
            values.set (known, element.getAttributeValue (i));
        else
        {
            names.add (name);
            values.add (element.getAttributeValue (i));
        }
    }

    if (names.size() != element.getNumAttributes())
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        dropRepeatedAttributes (*child);
}

// The framework parses "nan" in a loaded value into a NaN parameter, casts a number beyond float
// range with undefined behaviour, and keeps the loaded text even where the parameter snapped it to
// another value, so the next save would say something the parameter is not. Each named value is
// therefore turned into the value the parameter will really take: NaN counts as no value (the
// default), anything else is limited to the range and snapped to its grid. Of several children
// naming the same parameter the framework obeys the last; the earlier ones would be saved again
// with stale values, so they are dropped.
void makeValuesLegal (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::StringArray named;
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        if (named.contains (id))
        {
            state.removeChild (i, nullptr);
            continue;
        }
        named.add (id);

        if (! child.hasProperty (valueProperty))
            continue;

        const double loaded = child.getProperty (valueProperty);
        const auto& range = parameter->getNormalisableRange();
        const float value = std::isnan (loaded) ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                : static_cast<float> (juce::jlimit<double> (range.start, range.end, loaded));
        child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), nullptr);
    }
}

// JUCE 7 appends a bare "PARAM" child for every parameter the loaded tree does not name and then
// reads that child's missing value as the default. Naming them beforehand with their current
// values keeps them as they are, and the saved state says what they are.
void keepUnnamedParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::StringArray unnamed;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! state.getChildWithProperty (idProperty, ranged->paramID).isValid())
                unnamed.add (ranged->paramID);
    unnamed.sort (false);

    for (const auto& id : unnamed)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, parameters.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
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
    if (! state_screen::isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    dropRepeatedAttributes (*xml);
    auto state = juce::ValueTree::fromXml (*xml);
    makeValuesLegal (state, parameterState);
    keepUnnamedParameters (state, parameterState);
    parameterState.replaceState (state);
}
