#pragma once

#include "voices/tuning/TuningProblem.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// How Scala's scale and keyboard-mapping files are written: lines, "!" comments, and a value at the
// start of a line with anything after white space ignored. Only the Scala files' readers and the
// tuning made from them include this.
namespace pig::scala_text
{

// The lines of a file one by one, counted from 1, without their line ends.
class Lines
{
public:
    explicit Lines (std::string_view textToRead) : text (textToRead)
    {
        if (text.substr (0, 3) == "\xEF\xBB\xBF") // a byte-order mark is not part of the first line
            text.remove_prefix (3);
    }

    // A line end at the very end of the text starts no further line.
    bool next (std::string_view& line) noexcept
    {
        if (position >= text.size())
            return false;
        const auto end = text.find ('\n', position);
        line = text.substr (position, end == std::string_view::npos ? std::string_view::npos : end - position);
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix (1);
        position = end == std::string_view::npos ? text.size() : end + 1;
        ++number;
        return true;
    }

    int32_t lineNumber() const noexcept { return number; }

private:
    std::string_view text;
    size_t position = 0;
    int32_t number = 0;
};

// Rounded towards minus infinity: key -1 lies in the pattern before the middle key's.
inline int64_t floorDivide (int64_t a, int64_t b) noexcept
{
    const auto q = a / b;
    return q * b > a ? q - 1 : q;
}

inline bool isComment (std::string_view line) noexcept { return ! line.empty() && line.front() == '!'; }

inline bool isBlank (std::string_view line) noexcept
{
    return line.find_first_not_of (" \t") == std::string_view::npos;
}

// The first line holding a control character (a tab and line ends aside), or 0 if none does: such
// a file is no text a musician wrote.
inline int32_t firstLineWithControlCharacters (std::string_view text) noexcept
{
    int32_t line = 1;
    for (const char c : text)
    {
        const auto byte = static_cast<unsigned char> (c);
        if (byte == '\n')
            ++line;
        else if ((byte < 0x20 && byte != '\t' && byte != '\r') || byte == 0x7f)
            return line;
    }
    return 0;
}

// What makes a file no text a musician wrote, before its lines are read.
inline std::optional<TuningProblem> problemAsText (std::string_view text) noexcept
{
    if (static_cast<int64_t> (text.size()) > largestTuningFile)
        return TuningProblem { TuningProblem::Kind::fileTooLarge, 0 };
    if (const auto line = firstLineWithControlCharacters (text); line > 0)
        return TuningProblem { TuningProblem::Kind::notText, line };
    return std::nullopt;
}

// The value at the start of a line: the text after leading white space up to the next.
inline std::string_view leadingToken (std::string_view line) noexcept
{
    const auto start = line.find_first_not_of (" \t");
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix (start);
    return line.substr (0, line.find_first_of (" \t"));
}

inline bool allDigits (std::string_view text) noexcept
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

enum class Reading
{
    ok,
    notANumber,
    tooLarge
};

// A whole number from 0, as the digits stand (a leading "+" allowed).
inline Reading readCount (std::string_view token, int64_t& value) noexcept
{
    if (! token.empty() && token.front() == '+')
        token.remove_prefix (1);
    if (! allDigits (token))
        return Reading::notANumber;
    const auto [end, error] = std::from_chars (token.data(), token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range)
        return Reading::tooLarge;
    return error == std::errc() && end == token.data() + token.size() ? Reading::ok : Reading::notANumber;
}

// A decimal number such as 701.955, -5.5 or 440: digits with at most one point, an optional sign.
inline Reading readDecimal (std::string_view token, double& value) noexcept
{
    auto digits = token;
    if (! digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix (1);
    const auto point = digits.find ('.');
    const auto whole = digits.substr (0, point);
    const auto fraction = point == std::string_view::npos ? std::string_view {} : digits.substr (point + 1);
    if ((whole.empty() && fraction.empty()) || (! whole.empty() && ! allDigits (whole))
        || (! fraction.empty() && ! allDigits (fraction)))
        return Reading::notANumber;

    if (! token.empty() && token.front() == '+')
        token.remove_prefix (1);
    const auto [end, error] = std::from_chars (token.data(), token.data() + token.size(), value);
    if (error == std::errc::result_out_of_range)
        return Reading::tooLarge;
    return error == std::errc() && end == token.data() + token.size() ? Reading::ok : Reading::notANumber;
}

} // namespace pig::scala_text
