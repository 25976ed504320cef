#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The window's "Options" menu: the standalone wrapper's own items with their IDs and texts, then
// the factory sounds in a submenu of their own and, for the instrument's processor, its tuning
// ("Stimmung", app/TuningMenu.h).
namespace optionsMenu
{
enum Item
{
    audioSettings = 1,
    saveState = 2,
    loadState = 3,
    resetState = 4,
    firstFactorySound = 100 // one item per factory sound, in their order
};

juce::PopupMenu create (juce::AudioProcessor* processor = nullptr);

// Loads the factory sound an item of the "Werksklänge" submenu stands for, as a state file is
// loaded, but keeping the tuning and the MPE setting: a factory sound is a sound, played in whatever
// tuning and on whatever controller the musician chose. Returns false, and does nothing, for every
// other item.
bool loadFactorySound (int item, juce::AudioProcessor& processor);
} // namespace optionsMenu
