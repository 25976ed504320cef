#pragma once

// JUCE's message loop run for a while from the thread that is the message thread: for an LV2 UI's
// idle calls and for the tests. Link borstenharfe_message_loop (engine/CMakeLists.txt) to use it.
namespace messageLoop
{
// Delivers what is pending (posted messages, timers, X events, file descriptor callbacks) and
// whatever comes within the given time; with 0, one pass over what is pending.
void runFor (int milliseconds);
} // namespace messageLoop
