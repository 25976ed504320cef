#pragma once

#include <string>

// Why the processor refuses a state blob, whichever way it came in (a host, the renderer's --state, the
// standalone's "Load a saved state...", a factory sound).
enum class StateRefusal
{
    notThisInstrument, // no state at all, or another plug-in's
    damaged,           // this instrument's envelope, but its text is cut short or is no XML document
    unsafeToParse      // text that could crash or hang JUCE's XML parser, which never sees it
};

// One line for the renderer's error message.
std::string englishReason (StateRefusal refusal);
// One sentence for the standalone's message box.
std::string germanReason (StateRefusal refusal);
