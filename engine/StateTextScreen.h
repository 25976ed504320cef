#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <string_view>

// Screens the XML text of a state blob before JUCE 7.0.5's parser sees it. The parser has faults
// that a damaged or hostile blob can reach: it reads past the end of text that is not valid UTF-8,
// loops for ever on a processing instruction followed by text inside an element, and recurses
// once per nesting level. None of these occurs in a state this instrument writes.
namespace state_screen
{
// Our state is two levels deep. Building and saving a value tree costs time in the square of its
// depth (a 35 kB blob of 5000 nested elements takes seconds), and a deeper one could exhaust the
// host thread's stack in the recursive parser.
constexpr int deepestAcceptedNesting = 64;

// Deepest element nesting of an XML text; comments, CDATA, processing instructions, the document
// type and quoted attribute values are stepped over.
inline int deepestNesting (std::string_view text)
{
    size_t i = 0;
    int depth = 0, deepest = 0;
    auto startsWith = [&] (std::string_view s) { return text.substr (i, s.size()) == s; };
    auto skipPast = [&] (std::string_view end)
    {
        const auto found = text.find (end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };

    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
        }
        else if (startsWith ("<!--"))
        {
            skipPast ("-->");
        }
        else if (startsWith ("<![CDATA["))
        {
            skipPast ("]]>");
        }
        else if (startsWith ("<?"))
        {
            skipPast ("?>");
        }
        else if (startsWith ("<!"))
        {
            for (int brackets = 0; i < text.size(); ++i)
            {
                const char c = text[i];
                brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
                if (c == '>' && brackets <= 0)
                    break;
            }
        }
        else if (startsWith ("</"))
        {
            --depth;
            skipPast (">");
        }
        else
        {
            char quote = 0;
            bool selfClosing = false;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    selfClosing = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (! selfClosing)
                deepest = std::max (deepest, ++depth);
        }
    }
    return deepest;
}

// The XML text inside the framework's state envelope, as getXmlFromBinary will read it.
inline std::string_view envelopeText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declared <= 0)
        return {};

    const std::string_view text (bytes + 8, static_cast<size_t> (std::min (declared, sizeInBytes - 8)));
    return text.substr (0, text.find ('\0'));
}

// Only the XML declaration may be a processing instruction: the parser skips one between an
// element's children as white space and then rolls back before it, for ever.
inline bool hasProcessingInstructionAfterDeclaration (std::string_view text)
{
    size_t from = 0;
    if (const auto start = text.find_first_not_of (" \t\r\n\xef\xbb\xbf"); start != std::string_view::npos && text.substr (start, 5) == "<?xml")
        from = text.find ("?>", start);
    return from != std::string_view::npos && text.find ("<?", from) != std::string_view::npos;
}

// Whether the blob's text may be handed to the parser (getXmlFromBinary) at all.
inline bool isSafeToParse (const void* data, int sizeInBytes)
{
    const auto text = envelopeText (data, sizeInBytes);
    return juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size()))
        && ! hasProcessingInstructionAfterDeclaration (text)
        && deepestNesting (text) <= deepestAcceptedNesting;
}

} // namespace state_screen
