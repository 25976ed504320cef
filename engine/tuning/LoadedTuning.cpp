/*
 * Builds one table of key pitches from a chosen scale and mapping and hands it to the LiveTuning.
 * Each change works under the lock and ends in apply, which makes the table from the files, lays
 * the keys MIDI retuned over it, hands it over and stores the choice last. A file that fails to
 * read never gets that far, so tuning and choice stay as they were. Questions about the files take
 * the lock, while keySounds goes without it and reads atomics of its own beside the live tuning.
 */
#include "engine/tuning/LoadedTuning.h"
#include "voices/JuceVersionBasics.h"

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
    // The array has no initialiser of its own, so until a tuning is applied every key is set here
    // to count as sounding.
    for (auto& sounds : soundsByFiles)
        sounds.store (true, std::memory_order_relaxed);
}

juce::String LoadedTuning::textOf (std::string_view bytes)
{
    const auto* data = bytes.data();
    const auto size = static_cast<int> (bytes.size());
    if (juceVersion::isUtf8 (data, size))
        return juce::String::fromUTF8 (data, size);

    juce::String text;
    // A Latin-1 byte from 0x80 up takes two bytes in UTF-8, so twice the size is the most this
    // text can need.
    text.preallocateBytes (bytes.size() * 2);
    // The step through unsigned char matters where char is signed: 0xE4 would otherwise be -28 and
    // not character 228.
    for (const char c : bytes)
        text += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));
    return text;
}

template <typename Change>
std::optional<pig::TuningProblem> LoadedTuning::changeChoice (Change change)
{
    // Held from the copy to the end of apply, so of two loads at once neither can undo the other's
    // file.
    const juce::ScopedLock sl (lock);
    auto choice = current;
    if (auto problem = change (choice))
        return problem;
    RetunedKeys none;
    markNoneRetuned (none);
    apply (std::move (choice), none);
    return std::nullopt;
}

std::optional<pig::TuningProblem> LoadedTuning::loadScale (std::string_view bytes, const juce::String& fileName)
{
    return changeChoice ([&] (Choice& choice) { return choice.scale.read (bytes, pig::readScalaScale, textOf (bytes), fileName); });
}

std::optional<pig::TuningProblem> LoadedTuning::loadMapping (std::string_view bytes, const juce::String& fileName)
{
    return changeChoice ([&] (Choice& choice) { return choice.mapping.read (bytes, pig::readKeyboardMapping, textOf (bytes), fileName); });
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
    const auto& scale = choice.scale.parsed;
    const auto& mapping = choice.mapping.parsed;
    if (! scale && ! mapping)
        tuning.keys = pig::KeyTuning::equalTemperament();
    else
        tuning.keys = pig::tuningOf (scale ? *scale : pig::twelveToneEqualScale(), mapping ? *mapping : pig::KeyboardMapping {});

    for (int key = 0; key < pig::KeyTuning::numKeys; ++key)
    {
        // Stored before the MIDI keys are laid on top, so it holds what the files alone say of the
        // key.
        soundsByFiles[static_cast<size_t> (key)].store (tuning.keys.sounds[key], std::memory_order_relaxed);
        tuning.retunedByMidi[key] = retunedByMidi[key];
        if (! std::isnan (retunedByMidi[key]))
        {
            tuning.keys.pitch[key] = retunedByMidi[key];
            tuning.keys.sounds[key] = true;
        }
    }

    live.handOver (tuning);
    // Must come last: scale and mapping above refer into the choice that is moved away here.
    current = std::move (choice);
}

bool LoadedTuning::isEqualTemperament() const
{
    return ! hasScale() && ! hasMapping() && numKeysRetunedByMidi() == 0;
}

bool LoadedTuning::hasScale() const
{
    const juce::ScopedLock sl (lock);
    return current.scale.parsed.has_value();
}

bool LoadedTuning::hasMapping() const
{
    const juce::ScopedLock sl (lock);
    return current.mapping.parsed.has_value();
}

juce::String LoadedTuning::scaleDescription() const
{
    const juce::ScopedLock sl (lock);
    if (! current.scale.parsed)
        return {};
    const auto description = textOf (current.scale.parsed->description).trim();
    return description.isNotEmpty() ? description : current.scale.name;
}

juce::String LoadedTuning::scaleFileName() const
{
    const juce::ScopedLock sl (lock);
    return current.scale.name;
}

juce::String LoadedTuning::mappingFileName() const
{
    const juce::ScopedLock sl (lock);
    return current.mapping.name;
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
    // A key the files leave silent sounds once MIDI has given it a pitch, in line with what apply
    // puts in the table.
    return soundsByFiles[static_cast<size_t> (key)].load (std::memory_order_relaxed) || ! std::isnan (live.retunedByMidi (key));
}
