#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The Linux message loop's own dispatcher; JUCE 7 builds without modal loops, so tests call it
// directly to deliver posted messages, X events and file descriptor callbacks.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
// Delivers X events and JUCE messages until the condition holds, for at most the given time.
inline bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }

    return true;
}

// Delivers whatever comes for the given time.
inline void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}
} // namespace testing_support
