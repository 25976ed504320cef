#include "engine/tuning/LoadedTuning.h"

#include "voices/tuning/ScalaTuning.h"

#include <cmath>
#include <limits>

namespace
{
using RetunedKeys = float[pig::KeyTuning::numKeys];

void markNoneRetuned (RetunedKeys& keys)
{
    for (auto& key : keys)
        key = std::numeric_limits<float>::quiet_NaN();
}
} // namespace

LoadedTuning::LoadedTuning (pig::LiveTuning& liveTuning)
    : live (liveTuning)
{
    for (auto& sounds : soundsByFiles)
        sounds.store (true, std::memory_order_relaxed);
}

juce::String LoadedTuning::textOf (std::string_view bytes)
{
    const auto* data = bytes.data();
    const auto size = static_cast<int> (bytes.size());
    if (juce::CharPointer_UTF8::isValidString (data, size))
        return juce::String::fromUTF8 (data, size);

    juce::String text;
    text.preallocateBytes (bytes.size() * 2);
    for (const char c : bytes)
        text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));
    return text;
}

std::optional<pig::TuningProblem> LoadedTuning::loadScale (std::string_view bytes, const juce::String& fileName)
{
    pig::ScalaScale scale;
    if (auto problem = pig::readScalaScale (bytes, scale))
        return problem;

    const juce::ScopedLock sl (lock);
    auto choice = current;
    choice.scaleText = textOf (bytes);
    choice.scaleFile = fileName;
    choice.scale = std::move (scale);
    RetunedKeys none;
    markNoneRetuned (none);
    apply (std::move (choice), none);
    return std::nullopt;
}

std::optional<pig::TuningProblem> LoadedTuning::loadMapping (std::string_view bytes, const juce::String& fileName)
{
    pig::KeyboardMapping mapping;
    if (auto problem = pig::readKeyboardMapping (bytes, mapping))
        return problem;

    const juce::ScopedLock sl (lock);
    auto choice = current;
    choice.mappingText = textOf (bytes);
    choice.mappingFile = fileName;
    choice.mapping = std::move (mapping);
    RetunedKeys none;
    markNoneRetuned (none);
    apply (std::move (choice), none);
    return std::nullopt;
}

void LoadedTuning::backToEqualTemperament()
{
    const juce::ScopedLock sl (lock);
    RetunedKeys none;
    markNoneRetuned (none);
    apply ({}, none);
}

void LoadedTuning::apply (Choice choice, const float (&retunedByMidi)[pig::KeyTuning::numKeys])
{
    pig::LiveTuning::HandOver tuning;
    if (! choice.scale && ! choice.mapping)
        tuning.keys = pig::KeyTuning::equalTemperament();
    else
        tuning.keys = pig::tuningOf (choice.scale ? *choice.scale : pig::twelveToneEqualScale(),
                                     choice.mapping ? *choice.mapping : pig::KeyboardMapping {});

    for (int key = 0; key < pig::KeyTuning::numKeys; ++key)
    {
        soundsByFiles[static_cast<size_t> (key)].store (tuning.keys.sounds[key], std::memory_order_relaxed);
        tuning.retunedByMidi[key] = retunedByMidi[key];
        if (! std::isnan (retunedByMidi[key]))
        {
            tuning.keys.pitch[key] = retunedByMidi[key];
            tuning.keys.sounds[key] = true;
        }
    }

    live.handOver (tuning);
    current = std::move (choice);
}

bool LoadedTuning::isEqualTemperament() const
{
    return ! hasScale() && ! hasMapping() && numKeysRetunedByMidi() == 0;
}

bool LoadedTuning::hasScale() const
{
    const juce::ScopedLock sl (lock);
    return current.scale.has_value();
}

bool LoadedTuning::hasMapping() const
{
    const juce::ScopedLock sl (lock);
    return current.mapping.has_value();
}

juce::String LoadedTuning::scaleDescription() const
{
    const juce::ScopedLock sl (lock);
    if (! current.scale)
        return {};
    const auto description = textOf (current.scale->description).trim();
    return description.isNotEmpty() ? description : current.scaleFile;
}

juce::String LoadedTuning::scaleFileName() const
{
    const juce::ScopedLock sl (lock);
    return current.scaleFile;
}

juce::String LoadedTuning::mappingFileName() const
{
    const juce::ScopedLock sl (lock);
    return current.mappingFile;
}

int LoadedTuning::numKeysRetunedByMidi() const
{
    int count = 0;
    for (int key = 0; key < pig::KeyTuning::numKeys; ++key)
        count += std::isnan (live.retunedByMidi (key)) ? 0 : 1;
    return count;
}

bool LoadedTuning::keySounds (int key) const noexcept
{
    if (! pig::KeyTuning::isKey (key))
        return true;
    return soundsByFiles[static_cast<size_t> (key)].load (std::memory_order_relaxed) || ! std::isnan (live.retunedByMidi (key));
}
