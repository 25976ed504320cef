#include "engine/StateTextScreen.h"
#include "voices/JuceVersionBasics.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <initializer_list>

namespace state_screen
{
namespace
{
// Reads the text the way XmlDocument does, step for step, and stops where the parser stops. Where
// the parser would report an error the blob is refused at once as broken: it reads on after an
// error (a later fault can still strike) and throws the document away in the end anyway. Where one
// of its faults could strike, the blob is refused as hazardous; so is a character the parser might
// take otherwise than this walk does (any non-ASCII one where white space or a name could stand).
class ParserWalk
{
public:
    explicit ParserWalk (std::string_view textToRead) : text (textToRead)
    {
        const auto start = std::min (text.find_first_not_of (" \t\n\v\f\r"), text.size());
        if (text.substr (start, 5) == "<?xml")
            declarationStart = start;
    }

    Verdict verdict()
    {
        const auto o = document();
        return o == Outcome::broken ? Verdict::broken : (o == Outcome::hazard ? Verdict::hazardous : Verdict::safe);
    }

private:
    // carryOn: the parser reads on from here; stopped: it reads nothing more that could go wrong
    // (its text has ended, or every open element ends here); broken and hazard: it must not see the
    // text, which it would report as no XML, or which could make it fail.
    enum class Outcome
    {
        carryOn,
        stopped,
        broken,
        hazard
    };
    static bool isRefusal (Outcome o) { return o == Outcome::broken || o == Outcome::hazard; }

    std::string_view text;
    size_t i = 0;
    size_t declarationStart = std::string_view::npos;
    bool hasDocumentType = false;
    // An entity without its ';' runs the parser out of text: it still reads the text or value it
    // is in to its end, and then unwinds.
    bool parserOutOfText = false;

    // The parser's text ends with a zero.
    char at (size_t k) const { return k < text.size() ? text[k] : '\0'; }
    bool startsWith (std::string_view s) const { return i <= text.size() && text.substr (i, s.size()) == s; }

    // The parser steps by whole UTF-8 characters.
    size_t characterLength (size_t k) const
    {
        const auto lead = static_cast<unsigned char> (at (k));
        size_t length = 1;
        if ((lead & 0x80) != 0)
            for (unsigned bit = 0x40; (lead & bit) != 0 && bit > 0x8; bit >>= 1)
                ++length;
        return length;
    }

    static bool isSpace (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // The parser asks the C library, which in the host's locale may count more as white space.
    static bool mightBeSpaceToTheParser (char c)
    {
        const auto byte = static_cast<unsigned char> (c);
        return byte >= 0x80 || (byte >= 0x1c && byte <= 0x1f);
    }
    static bool isNameCharacter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
    }
    static bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static char lowerCase (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; }

    bool startsWithIgnoringCase (std::string_view s) const
    {
        for (size_t k = 0; k < s.size(); ++k)
            if (lowerCase (at (i + k)) != s[k])
                return false;
        return true;
    }

    // White space, comments and processing instructions, as skipNextWhiteSpace passes them. Only
    // the declaration at the very start may be a processing instruction: one between an element's
    // children, followed by text, makes the parser roll back before it for ever.
    Outcome skipSpace()
    {
        for (;;)
        {
            while (isSpace (at (i)))
                ++i;

            if (i >= text.size())
                return Outcome::stopped;

            std::string_view start, end;
            if (startsWith ("<!--"))
                start = "<!--", end = "-->";
            else if (startsWith ("<?") && i == declarationStart)
                start = "<?", end = "?>";
            else if (startsWith ("<?"))
                return Outcome::hazard;
            else
                return Outcome::carryOn;

            const auto found = text.find (end, i + start.size());
            if (found == std::string_view::npos)
                return Outcome::stopped;
            i = found + end.size();
        }
    }

    Outcome document()
    {
        if (auto o = skipSpace(); o != Outcome::carryOn)
            return o;

        if (startsWith ("<!DOCTYPE"))
        {
            if (auto o = documentType(); o != Outcome::carryOn)
                return o;
            if (auto o = skipSpace(); o != Outcome::carryOn)
                return o;
        }

        // Anything else before the root and the parser finds no element, unless it takes the
        // character for white space; refusing changes nothing then.
        return at (i) == '<' ? element (0) : Outcome::broken;
    }

    // The parser ends the document type at the '>' that balances the '<'s, quoted or not. Its
    // entities may not refer to others (expanding them grows a string without bound), and a
    // processing instruction is refused here as anywhere.
    Outcome documentType()
    {
        i += 9;
        const auto start = i;
        for (int open = 1; open > 0;)
        {
            const char c = at (i);
            if (c == '\0')
                return Outcome::stopped;
            i += characterLength (i);
            open += c == '<' ? 1 : c == '>' ? -1 : 0;
        }

        const auto body = text.substr (start, i - start);
        if (body.find ("<?") != std::string_view::npos || body.find ('&') != std::string_view::npos)
            return Outcome::hazard;

        hasDocumentType = true;
        return Outcome::carryOn;
    }

    // From the '<' of an element's start tag to past its end, as readNextElement goes.
    Outcome element (int depth)
    {
        ++i;
        if (! isNameCharacter (at (i)))
        {
            if (auto o = skipSpace(); isRefusal (o))
                return o;
            if (! isNameCharacter (at (i)))
                return Outcome::broken;
        }
        while (isNameCharacter (at (i)))
            ++i;

        for (;;)
        {
            if (auto o = skipSpace(); o != Outcome::carryOn)
                return o;

            if (at (i) == '/' && at (i + 1) == '>')
            {
                i += 2;
                return Outcome::carryOn;
            }
            if (at (i) == '>')
            {
                ++i;
                return content (depth + 1);
            }
            if (! isNameCharacter (at (i)))
                return Outcome::broken;

            while (isNameCharacter (at (i)))
                ++i;
            if (auto o = skipSpace(); o != Outcome::carryOn)
                return o;
            if (at (i) != '=')
                return Outcome::broken;
            ++i;
            if (auto o = skipSpace(); o != Outcome::carryOn)
                return o;

            // An unquoted value ends the tag without an error; the parser reads on from here as
            // the parent's content. Had it skipped the character as white space, it would read a
            // quoted value where this walk reads content.
            if (mightBeSpaceToTheParser (at (i)))
                return Outcome::hazard;
            if (at (i) != '"' && at (i) != '\'')
                return Outcome::carryOn;
            if (auto o = quotedValue(); o != Outcome::carryOn)
                return o;
        }
    }

    Outcome quotedValue()
    {
        const char quote = at (i++);
        for (;;)
        {
            const char c = at (i);
            if (c == quote)
            {
                ++i;
                return Outcome::carryOn;
            }
            if (c == '\0')
                return Outcome::broken;

            if (c != '&')
                ++i;
            else if (auto o = reference (false); o != Outcome::carryOn)
                return o;
            else if (parserOutOfText)
                return Outcome::stopped;
        }
    }

    // An element's children up to its end tag, as readChildElements goes.
    Outcome content (int depth)
    {
        if (depth > deepestAcceptedNesting)
            return Outcome::hazard;

        for (;;)
        {
            const auto beforeSpace = i;
            if (auto o = skipSpace(); o != Outcome::carryOn)
                return o;

            if (at (i) != '<')
            {
                i = beforeSpace;
                if (auto o = characters(); o != Outcome::carryOn)
                    return o;
                continue;
            }

            if (at (i + 1) == '/')
            {
                // The parser does not read the name: any end tag ends the element. Without a '>'
                // every open element ends here.
                const auto end = text.find ('>', i);
                if (end == std::string_view::npos)
                    return Outcome::stopped;
                i = end + 1;
                return Outcome::carryOn;
            }

            if (startsWith ("<![CDATA["))
            {
                const auto end = text.find ("]]>", i + 9);
                if (end == std::string_view::npos)
                    return Outcome::broken;
                i = end + 3;
                continue;
            }

            if (auto o = element (depth); o != Outcome::carryOn)
                return o;
        }
    }

    // Text between children, up to the next '<' that does not open a comment.
    Outcome characters()
    {
        for (;;)
        {
            const char c = at (i);
            if (c == '\0')
                return Outcome::broken;

            if (c == '<')
            {
                if (! startsWith ("<!--"))
                    return parserOutOfText ? Outcome::stopped : Outcome::carryOn;
                const auto end = text.find ("-->", i + 4);
                if (end == std::string_view::npos)
                    return Outcome::broken;
                i = end + 3;
            }
            else if (c != '&')
                ++i;
            else if (auto o = reference (true); o != Outcome::carryOn)
                return o;
        }
    }

    // An entity or character reference from its '&', as readEntity goes: the five predefined
    // entities, numeric references that run to the ';' or a length limit, and named entities.
    Outcome reference (bool inElementContent)
    {
        ++i;
        for (std::string_view predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            if (startsWithIgnoringCase (predefined))
            {
                i += predefined.size();
                return Outcome::carryOn;
            }

        if (at (i) == '#')
        {
            ++i;
            if (at (i) == 'x' || at (i) == 'X')
            {
                ++i;
                for (int digits = 0; at (i) != ';' && isHexDigit (at (i)) && ++digits <= 8;)
                    ++i;
                // The parser then steps over whatever ended the number, even the end of its text.
                if (at (i) == '\0')
                    return Outcome::hazard;
                i += characterLength (i);
            }
            else if (at (i) >= '0' && at (i) <= '9')
            {
                for (int digits = 0;; i += characterLength (i))
                {
                    if (at (i) == '\0')
                        return Outcome::carryOn;
                    if (at (i) == ';' || ++digits > 12)
                        break;
                }
                i += characterLength (i);
            }
            return Outcome::carryOn;
        }

        const auto semicolon = text.find (';', i);
        if (semicolon == std::string_view::npos)
        {
            parserOutOfText = true;
            return Outcome::carryOn;
        }
        const bool expansionMayBeMarkup = hasDocumentType || at (i) == '<';
        i = semicolon + 1;

        // In element content the parser reads an expansion that begins with '<' as elements; an
        // entity the document type does not define expands to its own name.
        return inElementContent && expansionMayBeMarkup ? Outcome::hazard : Outcome::carryOn;
    }
};
} // namespace

std::string_view envelopeText (const void* data, int sizeInBytes)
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

Verdict verdictOn (std::string_view text)
{
    // The parser reads past the end of text that is not valid UTF-8.
    if (! juceVersion::isUtf8 (text.data(), static_cast<int> (text.size())))
        return Verdict::hazardous;
    return ParserWalk (text).verdict();
}

bool isSafeXmlText (std::string_view text)
{
    return verdictOn (text) == Verdict::safe;
}

bool isSafeToParse (const void* data, int sizeInBytes)
{
    return isSafeXmlText (envelopeText (data, sizeInBytes));
}

} // namespace state_screen
