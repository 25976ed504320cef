#pragma once

#include "voices/tuning/KeyTuning.h"
#include "voices/tuning/KeyboardMapping.h"
#include "voices/tuning/LiveTuning.h"
#include "voices/tuning/ScalaScale.h"
#include "voices/tuning/TuningProblem.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <optional>
#include <string_view>

// The tuning the musician loaded: a Scala scale and keyboard mapping, each kept as its file's text
// (so a state moved to another machine keeps its tuning), made into a table of every key's pitch and
// handed to the audio thread. Tuning messages from MIDI retune keys on top of it; a new scale or
// mapping, or equal temperament, starts afresh. Any thread but the audio thread; calls may come from
// several at once (a host's state beside the editor).
class LoadedTuning
{
public:
    explicit LoadedTuning (pig::LiveTuning& liveTuning);

    // A .scl or .kbm file's bytes as read. On a problem nothing changes. The other file stays, and
    // keys retuned by MIDI go back to the files' tuning.
    std::optional<pig::TuningProblem> loadScale (std::string_view bytes, const juce::String& fileName);
    std::optional<pig::TuningProblem> loadMapping (std::string_view bytes, const juce::String& fileName);
    void backToEqualTemperament();

    // No scale, no mapping, no key retuned by MIDI: exactly today's equal temperament.
    bool isEqualTemperament() const;
    bool hasScale() const;
    bool hasMapping() const;
    // The scale's own description, or its file name where that is empty; empty without a scale.
    juce::String scaleDescription() const;
    juce::String scaleFileName() const;
    juce::String mappingFileName() const;
    int numKeysRetunedByMidi() const;

    // Whether a key makes a sound: for the stall, whose pigs sleep through silent keys.
    bool keySounds (int key) const noexcept;

    // The state's "TUNING" element: appended when the tuning is not equal temperament. Reading takes
    // every "TUNING" child out of the tree; without one the tuning is equal temperament, and a
    // malformed one leaves the tuning as it was.
    void writeInto (juce::ValueTree& state) const;
    void readFrom (juce::ValueTree& state);

    // A file's bytes as text: UTF-8 where they are that, else Latin-1, as older Scala files are.
    static juce::String textOf (std::string_view bytes);

private:
    // One file of the choice: its text as the state keeps it, its name, and what was read from it.
    template <typename Parsed>
    struct File
    {
        juce::String text, name;
        std::optional<Parsed> parsed;

        // Reads the bytes into this file; on a problem nothing changes.
        template <typename Reader>
        std::optional<pig::TuningProblem> read (std::string_view bytes, Reader reader, const juce::String& textKept,
                                                const juce::String& fileName)
        {
            Parsed read;
            if (auto problem = reader (bytes, read))
                return problem;
            text = textKept;
            name = fileName;
            parsed = std::move (read);
            return std::nullopt;
        }
    };

    struct Choice
    {
        File<pig::ScalaScale> scale;
        File<pig::KeyboardMapping> mapping;
    };

    // Changes the current choice by `change`, starting afresh from the files; nothing when it refuses.
    template <typename Change>
    std::optional<pig::TuningProblem> changeChoice (Change change);
    // Makes the choice the tuning, with these keys retuned by MIDI on top (NaN: not retuned).
    void apply (Choice choice, const float (&retunedByMidi)[pig::KeyTuning::numKeys]);

    pig::LiveTuning& live;
    juce::CriticalSection lock;
    Choice current;
    std::array<std::atomic<bool>, pig::KeyTuning::numKeys> soundsByFiles;
};
