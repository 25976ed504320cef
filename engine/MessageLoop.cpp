// JUCE's messaging compiled once more, with modal loops permitted: only then does it have
// MessageManager::runDispatchLoopUntil, the public call (in JUCE 7 and 8 alike) that runs the loop
// for a while and returns. Nothing else in this module depends on the switch, and the instrument
// never runs a modal loop (the rest of JUCE is built without them). Linked before the shared code,
// this copy stands in for the one there, which has nothing this one lacks. Nothing may be included
// before the module's own source.
#define JUCE_MODAL_LOOPS_PERMITTED 1
#include <juce_events/juce_events.cpp>

#include "engine/MessageLoop.h"

namespace messageLoop
{
void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace messageLoop
