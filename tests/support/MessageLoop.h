#pragma once

#include <functional>

// The message loop as a running program has it, for tests on the message thread: posted messages,
// timers, X events and file descriptor callbacks are delivered while these run.
namespace testing_support
{
// Runs the loop until the condition holds, for at most the given time; says whether it holds.
bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 3000);

// Runs the loop for the given time, delivering whatever comes.
void pumpFor (int milliseconds);

// Delivers every message posted so far, and those they post in turn.
void dispatchPendingMessages();
} // namespace testing_support
