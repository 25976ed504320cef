#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velmora
{
// The style name JUCE asks for: below 2 upright, 2 or above italic; odd values bold.
juce::String styleName (int styleFlags);

// The editor's one font factory: every text of buttons, labels, panel and stall comes from here.
juce::Font font (float height, int styleFlags);
} // namespace velmora
