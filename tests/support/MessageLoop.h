#pragma once

#include <functional>

// The message loop as a running program has it, for tests on the message thread: posted messages,
// timers and X events are delivered while these run.
namespace testing_support
{
// Runs the loop until the condition holds or the time is up; says whether it holds.
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds = 3000);

// Delivers every message posted so far, and those they post in turn.
void dispatchPendingMessages();
} // namespace testing_support
