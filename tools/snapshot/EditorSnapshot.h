#pragma once

#include "editor/BorstenharfeEditor.h"
#include "engine/BorstenharfeProcessor.h"

#include <juce_graphics/juce_graphics.h>

namespace snapshot
{

// The stall mid-phrase: recorded pigs calling by age, keys held in the first, fourth and seventh
// octave, and the stall's timer run long enough for those pigs to wake and show their bubbles.
void holdKeysAcrossTheStall (BorstenharfeProcessor& processor, BorstenharfeEditor& editor);

// The keys of holdKeysAcrossTheStall let go, and the stall's timer run for the given ticks: the
// pigs calm down and their bubbles fade (after three ticks at about a quarter of their strength).
void releaseKeysAcrossTheStall (BorstenharfeProcessor& processor, BorstenharfeEditor& editor, int ticks = 3);

// The editor as it paints itself at its own size, one image pixel per point.
juce::Image takeSnapshot (BorstenharfeEditor& editor);

// Replaces the file; false when it cannot be written.
bool writePng (const juce::Image& image, const juce::File& file);

} // namespace snapshot
