/*
 * Turns the text of a scale into a list of cents, one line at a time. The first line that is no
 * comment is the description, the next with content is the degree count, and each one after that
 * goes through readPitch. The first problem ends the reading and is returned with its line number.
 */
#include "voices/tuning/ScalaScale.h"

#include "voices/tuning/ScalaText.h"

#include <cmath>

namespace pig
{
namespace
{
using Kind = TuningProblem::Kind;
using Field = TuningProblem::Field;
using namespace scala_text;

// Degrees beyond a thousand octaves say nothing a key could play.
constexpr double largestCents = 1.2e6;

// A point decides the form: 701.955 is taken as cents, while 3/2 is a ratio and gives 1200 *
// log2(1.5), about 701.955. A bare 2 is the ratio 2/1, 1200 cents.
std::optional<Kind> readPitch (std::string_view token, double& cents) noexcept
{
    if (token.find ('.') != std::string_view::npos)
    {
        const auto reading = readDecimal (token, cents);
        if (reading == Reading::tooLarge || (reading == Reading::ok && std::fabs (cents) > largestCents))
            return Kind::numberTooLarge;
        return reading == Reading::ok ? std::nullopt : std::optional<Kind> (Kind::badPitch);
    }

    // readCount accepts no minus, so the sign is taken off first; -3/2 is then reported as a ratio
    // that is not positive instead of as unreadable.
    const bool negative = ! token.empty() && token.front() == '-';
    if (negative)
        token.remove_prefix (1);

    const auto slash = token.find ('/');
    int64_t numerator = 0, denominator = 1;
    const auto top = readCount (token.substr (0, slash), numerator);
    const auto bottom = slash == std::string_view::npos ? Reading::ok : readCount (token.substr (slash + 1), denominator);
    if (top == Reading::notANumber || bottom == Reading::notANumber)
        return Kind::badPitch;
    if (top == Reading::tooLarge || bottom == Reading::tooLarge)
        return Kind::numberTooLarge;
    // Zero on either side has to be refused before the division and the logarithm below.
    if (negative || numerator == 0 || denominator == 0)
        return Kind::ratioNotPositive;

    cents = 1200.0 * std::log2 (static_cast<double> (numerator) / static_cast<double> (denominator));
    return std::nullopt;
}
} // namespace

std::optional<TuningProblem> readScalaScale (std::string_view text, ScalaScale& scale)
{
    if (auto problem = problemAsText (text))
        return problem;

    // Filled apart from the caller's scale, which stays as it was unless the whole text reads
    // well.
    ScalaScale read;
    Lines lines (text);
    std::string_view line;
    bool described = false;
    // -1 means that the count line has not been reached.
    int64_t count = -1;
    int32_t countLine = 0;

    while (lines.next (line))
    {
        const auto number = lines.lineNumber();
        if (isComment (line))
            continue;

        // Tested before blank lines are skipped, because an empty description is still the
        // description; skipping it would make the count line the description.
        if (! described)
        {
            read.description = std::string (line);
            described = true;
            continue;
        }
        if (isBlank (line))
            continue;

        const auto token = leadingToken (line);
        if (count < 0)
        {
            const auto reading = readCount (token, count);
            if (reading == Reading::notANumber)
                return TuningProblem { Kind::badNumber, number, Field::degreeCount };
            // The limit is checked before reserve, so a huge count in the text cannot ask for the
            // memory.
            if (reading == Reading::tooLarge || count > mostScaleDegrees)
                return TuningProblem { Kind::tooManyDegrees, number };
            if (count == 0)
                return TuningProblem { Kind::noDegrees, number };
            countLine = number;
            read.cents.reserve (static_cast<size_t> (count));
            continue;
        }

        // Comments and blank lines may follow the last degree, but further content is refused,
        // even if it is no pitch.
        if (static_cast<int64_t> (read.cents.size()) == count)
            return TuningProblem { Kind::tooManyPitches, number };

        double cents = 0.0;
        if (const auto kind = readPitch (token, cents))
            return TuningProblem { *kind, number };
        read.cents.push_back (cents);
    }

    if (count < 0)
        return TuningProblem { Kind::missingLine, std::max (lines.lineNumber(), 1), Field::degreeCount };
    if (static_cast<int64_t> (read.cents.size()) < count)
        return TuningProblem { Kind::tooFewPitches, countLine };

    scale = std::move (read);
    return std::nullopt;
}

} // namespace pig
