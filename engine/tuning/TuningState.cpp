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

void LoadedTuning::writeInto (juce::ValueTree& state) const
{
    juce::ValueTree element (names().tuning);
    {
        const juce::ScopedLock sl (lock);
        const auto write = [&element] (const auto& file, const juce::Identifier& text, const juce::Identifier& name)
        {
            if (! file.parsed)
                return;
            element.setProperty (text, file.text, nullptr);
            if (file.name.isNotEmpty())
                element.setProperty (name, file.name, nullptr);
        };
        write (current.scale, names().scale, names().scaleFile);
        write (current.mapping, names().mapping, names().mappingFile);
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

    // An empty or missing text: no such file.
    const auto read = [&element] (auto& file, const juce::Identifier& text, const juce::Identifier& name, auto reader)
    {
        const auto kept = element.getProperty (text).toString();
        return kept.isEmpty() ? std::nullopt : file.read (kept.toStdString(), reader, kept, element.getProperty (name).toString());
    };

    Choice choice;
    float retuned[pig::KeyTuning::numKeys];
    if (read (choice.scale, names().scale, names().scaleFile, pig::readScalaScale)
        || read (choice.mapping, names().mapping, names().mappingFile, pig::readKeyboardMapping)
        || ! readRetunedKeys (element, retuned))
        return;

    const juce::ScopedLock sl (lock);
    apply (std::move (choice), retuned);
}
