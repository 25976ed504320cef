#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The instrument's built-in sounds ("Werksklänge"). Each is an ordinary state blob, byte for byte
// what the processor saves for its values, built in from resources/werksklaenge/ together with the
// list that names and describes them in menu order.
namespace factorySounds
{
struct Sound
{
    juce::String name;        // German, at most 24 characters
    juce::String description; // German, one line
    juce::String fileName;    // the state file's name, ASCII only, from fileNameFor (name)
    juce::MemoryBlock state;
};

// All of them in menu order, read once from the built-in resources.
const std::vector<Sound>& all();

// The sound with this name, ignoring case, or with this file name (".state" may be left off);
// null when there is none.
const Sound* named (const juce::String& nameOrFileName);

// The names in menu order, each in double quotes, joined with ", " (for messages listing the choices).
juce::String listOfNames();

// A name as an ASCII file name: umlauts spelled out (ä -> ae, ß -> ss), lower case, every run of
// other characters one hyphen, then ".state". "Fernes Gehöft" -> "fernes-gehoeft.state".
juce::String fileNameFor (const juce::String& name);
} // namespace factorySounds
