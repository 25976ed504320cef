#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// "MPE" in the window's Options menu, after the factory sounds: ticked while an MPE zone plays.
// Choosing it switches MPE on as an MPE controller usually asks for it (the lower zone, channel 1
// its master and all 15 others its members), or off.
namespace mpeMenuItem
{
constexpr int item = 90;

void addTo (juce::PopupMenu& menu, juce::AudioProcessor& processor);

// Switches MPE on or off for the "MPE" item; false, and nothing done, for every other item.
bool choose (int chosen, juce::AudioProcessor& processor);
} // namespace mpeMenuItem
