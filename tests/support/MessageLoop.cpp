// JUCE's messaging compiled once more for the test programs, with modal loops permitted: only then
// does it have MessageManager::runDispatchLoopUntil, the public way (in JUCE 7 and 8 alike) to let
// the loop run for a while from the message thread. The instrument never runs a modal loop and is
// built without them; the linker takes this copy in place of the instrument's, which has nothing
// this one lacks. Nothing may be included before the module's own source.
#define JUCE_MODAL_LOOPS_PERMITTED 1
#include <juce_events/juce_events.cpp>

#include "support/MessageLoop.h"

#include <memory>

namespace testing_support
{
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

void dispatchPendingMessages()
{
    // The queue is first in, first out, and a pass over it also delivers what its messages post.
    auto reached = std::make_shared<bool> (false);
    if (juce::MessageManager::callAsync ([reached] { *reached = true; }))
        runMessageLoopUntil ([reached] { return *reached; });
}
} // namespace testing_support
