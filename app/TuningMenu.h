#pragma once

#include "engine/tuning/LoadedTuning.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The Options menu's "Stimmung": what the keys are tuned to (the scale's description, the keyboard
// mapping, keys retuned by MIDI), loading a .scl or .kbm, and back to equal temperament.
namespace tuningMenu
{
enum Item
{
    loadScale = 200,
    loadMapping = 201,
    equalTemperament = 202,
    // Shown only, never chosen.
    scaleShown = 210,
    mappingShown = 211,
    retunedShown = 212
};

juce::PopupMenu create (const LoadedTuning& tuning);
} // namespace tuningMenu
