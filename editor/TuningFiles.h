#pragma once

#include "engine/BorstenharfeProcessor.h"

#include <juce_core/juce_core.h>

#include <optional>

// Scala files a musician hands the instrument: a scale (.scl) or keyboard mapping (.kbm), dropped
// onto the editor or chosen in the standalone's "Stimmung" menu. A refused file is named in a
// German message with the line that says why.
namespace tuningFiles
{
struct Failure
{
    juce::String title;
    juce::String message;
};

// Whether a file is a scale or a keyboard mapping, by its name's ending, in any case.
bool isScale (const juce::File& file);
bool isMapping (const juce::File& file);

// Loads the file into the processor's tuning; nothing changes when it is refused.
std::optional<Failure> load (BorstenharfeProcessor& processor, const juce::File& file);

// Loads the tuning files among these, scales before mappings, and says what was refused.
std::optional<Failure> loadAll (BorstenharfeProcessor& processor, const juce::StringArray& paths);

// Shows a failure in a message box that does not block the host.
void showFailure (const Failure& failure);
} // namespace tuningFiles
