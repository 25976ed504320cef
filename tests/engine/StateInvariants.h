#pragma once

#include "engine/BorstenharfeProcessor.h"
#include "engine/StateTextScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// What must hold after any blob whatever is handed to setStateInformation. Shared by the corpus
// test and the fuzzer, so it reports instead of asserting: an empty result means all is well.
namespace testing_support
{

inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Whether the loader should take the blob: text that would trip JUCE's parser is refused first.
inline bool isAcceptedState (const void* data, int size)
{
    if (! state_screen::isSafeToParse (data, size))
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("BORSTENHARFE");
}

// Every parameter finite, inside its range and on its interval grid.
inline juce::String checkParameterValues (BorstenharfeProcessor& processor)
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        const float value = processor.parameterState.getRawParameterValue (ranged->paramID)->load();
        const auto& range = ranged->getNormalisableRange();
        if (! std::isfinite (value) || ! std::isfinite (p->getValue()))
            return ranged->paramID + " is not finite";
        if (value < range.start || value > range.end)
            return ranged->paramID + " = " + juce::String (value) + " is out of range";
        if (range.snapToLegalValue (value) != value)
            return ranged->paramID + " = " + juce::String (value) + " is off its grid";
    }
    return {};
}

inline juce::Array<float> rawValues (BorstenharfeProcessor& processor)
{
    juce::Array<float> values;
    for (auto* p : processor.getParameters())
        values.add (processor.parameterState.getRawParameterValue (dynamic_cast<juce::RangedAudioParameter*> (p)->paramID)->load());
    return values;
}

// Moves every parameter off its default and plays an MPE zone with a range of its own, so kept and
// reset values can be told apart.
inline void setAwayFromDefaults (juce::AudioProcessor& processor)
{
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.2f : 0.8f);

    if (auto* instrument = dynamic_cast<BorstenharfeProcessor*> (&processor))
    {
        auto layout = MpeLayout::lowerZone (5);
        layout.lower.perNotePitchbendRange = 24;
        instrument->setMpeLayout (layout);
    }
}

// Loads the blob into processor; scratch is a second processor used to check the round trip.
inline juce::String checkStateLoad (BorstenharfeProcessor& processor, BorstenharfeProcessor& scratch, const void* data, int size)
{
    const auto valuesBefore = rawValues (processor);
    const auto stateBefore = stateOf (processor);

    processor.setStateInformation (data, size);

    if (auto fault = checkParameterValues (processor); fault.isNotEmpty())
        return fault;

    const auto saved = stateOf (processor);
    if (! isAcceptedState (data, size))
    {
        if (rawValues (processor) != valuesBefore)
            return "a refused blob changed parameters";
        if (saved != stateBefore)
            return "a refused blob changed the saved state";
        return {};
    }

    scratch.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (rawValues (scratch) != rawValues (processor))
        return "loading the saved state gives other parameter values";
    if (stateOf (scratch) != saved)
        return "saving a loaded state does not give the same bytes";

    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (stateOf (processor) != saved)
        return "reloading its own state changes the processor's state";
    return {};
}

} // namespace testing_support
