#include "engine/tuning/LoadedTuning.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

// The state's element: <TUNING scale="..." scaleFile="..." mapping="..." mappingFile="...">, the
// files' texts, with a <KEY note="60" pitch="60.25"/> for every key MIDI retuned.
namespace
{
struct Names
{
    juce::Identifier tuning { "TUNING" }, key { "KEY" };
    juce::Identifier scale { "scale" }, scaleFile { "scaleFile" }, mapping { "mapping" }, mappingFile { "mappingFile" };
    juce::Identifier note { "note" }, pitch { "pitch" };
};

// Made on first use rather than before main, when JUCE's string pool may not exist yet.
const Names& names()
{
    static const Names made;
    return made;
}

// A number written out in full, nothing before or after it.
bool readNumber (const juce::var& value, double& number)
{
    const auto text = value.toString().toStdString();
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, number);
    return ! text.empty() && error == std::errc() && stop == end && std::isfinite (number);
}

// The keys a state says MIDI retuned; false if any of them is not a key and a pitch it may have.
bool readRetunedKeys (const juce::ValueTree& element, float (&retuned)[pig::KeyTuning::numKeys])
{
    for (auto& key : retuned)
        key = std::numeric_limits<float>::quiet_NaN();

    for (const auto& child : element)
    {
        if (! child.hasType (names().key))
            continue;

        // The pitch is a float's: the state writes it with more digits than a float has, not all a
        // double's, so the range is checked on the float it stands for.
        double note = 0.0, pitch = 0.0;
        if (! readNumber (child.getProperty (names().note), note) || ! readNumber (child.getProperty (names().pitch), pitch)
            || note != std::floor (note) || ! pig::KeyTuning::isKey (static_cast<int> (note)))
            return false;
        const auto keyPitch = static_cast<float> (pitch);
        if (! (keyPitch >= static_cast<float> (pig::lowestKeyPitch) && keyPitch <= static_cast<float> (pig::highestKeyPitch)))
            return false;
        retuned[static_cast<int> (note)] = keyPitch;
    }
    return true;
}
} // namespace

std::optional<pig::TuningProblem> LoadedTuning::readInto (Choice& choice, const juce::String& scaleText,
                                                          const juce::String& mappingText)
{
    if (scaleText.isNotEmpty())
    {
        pig::ScalaScale scale;
        if (auto problem = pig::readScalaScale (scaleText.toStdString(), scale))
            return problem;
        choice.scaleText = scaleText;
        choice.scale = std::move (scale);
    }
    if (mappingText.isNotEmpty())
    {
        pig::KeyboardMapping mapping;
        if (auto problem = pig::readKeyboardMapping (mappingText.toStdString(), mapping))
            return problem;
        choice.mappingText = mappingText;
        choice.mapping = std::move (mapping);
    }
    return std::nullopt;
}

void LoadedTuning::writeInto (juce::ValueTree& state) const
{
    juce::ValueTree element (names().tuning);
    {
        const juce::ScopedLock sl (lock);
        if (current.scale)
        {
            element.setProperty (names().scale, current.scaleText, nullptr);
            if (current.scaleFile.isNotEmpty())
                element.setProperty (names().scaleFile, current.scaleFile, nullptr);
        }
        if (current.mapping)
        {
            element.setProperty (names().mapping, current.mappingText, nullptr);
            if (current.mappingFile.isNotEmpty())
                element.setProperty (names().mappingFile, current.mappingFile, nullptr);
        }
    }

    for (int key = 0; key < pig::KeyTuning::numKeys; ++key)
        if (const float pitch = live.retunedByMidi (key); ! std::isnan (pitch))
        {
            juce::ValueTree retuned (names().key);
            retuned.setProperty (names().note, key, nullptr);
            retuned.setProperty (names().pitch, static_cast<double> (pitch), nullptr);
            element.appendChild (retuned, nullptr);
        }

    if (element.getNumProperties() > 0 || element.getNumChildren() > 0)
        state.appendChild (element, nullptr);
}

void LoadedTuning::readFrom (juce::ValueTree& state)
{
    juce::ValueTree element; // the last one counts, as for parameters
    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (names().tuning))
        {
            if (! element.isValid())
                element = state.getChild (i);
            state.removeChild (i, nullptr);
        }

    if (! element.isValid())
    {
        backToEqualTemperament();
        return;
    }

    Choice choice;
    float retuned[pig::KeyTuning::numKeys];
    if (readInto (choice, element.getProperty (names().scale).toString(), element.getProperty (names().mapping).toString())
        || ! readRetunedKeys (element, retuned))
        return;

    if (choice.scale)
        choice.scaleFile = element.getProperty (names().scaleFile).toString();
    if (choice.mapping)
        choice.mappingFile = element.getProperty (names().mappingFile).toString();

    const juce::ScopedLock sl (lock);
    apply (std::move (choice), retuned);
}
