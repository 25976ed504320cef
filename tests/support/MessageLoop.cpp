#include "support/MessageLoop.h"

#include "engine/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <memory>

namespace testing_support
{
bool pumpUntil (const std::function<bool()>& condition, int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        messageLoop::runFor (2);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

void dispatchPendingMessages()
{
    // The queue is first in, first out, and a pass over it also delivers what its messages post.
    auto reached = std::make_shared<bool> (false);
    if (juce::MessageManager::callAsync ([reached] { *reached = true; }))
        pumpUntil ([reached] { return *reached; });
}
} // namespace testing_support
