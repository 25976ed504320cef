#pragma once

#include <string_view>

// Screens the XML text of a state blob before JUCE 7.0.5's parser sees it. The parser has faults
// that a damaged or hostile blob can reach: it reads past the end of text that is not valid UTF-8
// or that ends inside a hexadecimal character reference, loops for ever on a processing
// instruction followed by text inside an element, recurses once per nesting level, grows a string
// without bound while expanding entities that name other entities, and parses the expansion of an
// entity in element content as further markup. None of these occurs in a state this instrument
// writes.
namespace state_screen
{
// Our state is two levels deep. Building and saving a value tree costs time in the square of its
// depth (a 35 kB blob of 5000 nested elements takes seconds), and a deeper one could exhaust the
// host thread's stack in the recursive parser.
constexpr int deepestAcceptedNesting = 64;

// The XML text inside the framework's state envelope, as getXmlFromBinary will read it.
std::string_view envelopeText (const void* data, int sizeInBytes);

// What JUCE's parser would make of this text: read it to its end without any of the faults above
// (safe), report it as no XML document (broken), or possibly meet one of its faults (hazardous).
enum class Verdict
{
    safe,
    broken,
    hazardous
};
Verdict verdictOn (std::string_view text);

// Whether JUCE's parser is sure to read this text to its end without any of the faults above.
bool isSafeXmlText (std::string_view text);

// Whether the blob's text may be handed to the parser (getXmlFromBinary) at all.
bool isSafeToParse (const void* data, int sizeInBytes);

} // namespace state_screen
