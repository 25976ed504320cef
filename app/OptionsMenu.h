#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's "Options" menu, with the standalone wrapper's own item IDs and texts.
namespace optionsMenu
{
enum Item
{
    audioSettings = 1,
    saveState = 2,
    loadState = 3,
    resetState = 4
};

juce::PopupMenu create();
} // namespace optionsMenu
