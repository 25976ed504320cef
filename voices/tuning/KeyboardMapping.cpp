/*
 * Reads a keyboard mapping from text and answers which scale degree a key plays. The reader takes
 * seven header values in a fixed order, then one map entry per line, skipping comments and blank
 * lines, and stops at the first problem. It fills a local mapping and hands it over only at the
 * end, so a failed read leaves the caller's mapping as it was. degreeOf serves finished mappings
 * and also the reader's last check.
 */
#include "voices/tuning/KeyboardMapping.h"

#include "voices/tuning/ScalaText.h"

#include <cmath>

namespace pig
{
namespace
{
using Kind = TuningProblem::Kind;
using Field = TuningProblem::Field;
using namespace scala_text;

// The order is that of the lines in the text, and readHeaderValue relies on firstKey being read
// before lastKey.
constexpr Field header[] = { Field::mapSize, Field::firstKey, Field::lastKey, Field::middleKey,
                             Field::referenceKey, Field::referenceFrequency, Field::octaveDegree };

// One header value into the mapping; the problem if it does not fit there.
std::optional<Kind> readHeaderValue (Field field, std::string_view token, KeyboardMapping& mapping) noexcept
{
    if (field == Field::referenceFrequency)
    {
        double frequency = 0.0;
        const auto reading = readDecimal (token, frequency);
        if (reading == Reading::tooLarge)
            return Kind::numberTooLarge;
        // The negated comparison refuses NaN along with zero and negative values.
        if (reading != Reading::ok || ! (frequency > 0.0))
            return Kind::badFrequency;
        mapping.referenceFrequency = frequency;
        return std::nullopt;
    }

    int64_t value = 0;
    const auto reading = readCount (token, value);
    if (reading == Reading::notANumber)
        return Kind::badNumber;

    // Keys stop at 127, while the map size and the octave degree may go up to mostScaleDegrees.
    const bool isKey = field != Field::mapSize && field != Field::octaveDegree;
    if (isKey && (reading == Reading::tooLarge || value > 127))
        return Kind::keyOutOfRange;
    if (reading == Reading::tooLarge || value > mostScaleDegrees)
        return field == Field::mapSize ? Kind::tooManyKeys : Kind::numberTooLarge;

    const auto v = static_cast<int32_t> (value);
    switch (field)
    {
        case Field::mapSize: mapping.mapSize = v; break;
        case Field::firstKey: mapping.firstKey = v; break;
        case Field::lastKey:
            if (v < mapping.firstKey)
                return Kind::lastBelowFirst;
            mapping.lastKey = v;
            break;
        case Field::middleKey: mapping.middleKey = v; break;
        case Field::referenceKey: mapping.referenceKey = v; break;
        case Field::octaveDegree: mapping.octaveDegree = v; break;
        default: break;
    }
    return std::nullopt;
}
} // namespace

bool KeyboardMapping::degreeOf (int32_t key, int64_t& degree, int64_t& repetition) const noexcept
{
    const int64_t fromMiddle = static_cast<int64_t> (key) - middleKey;
    if (mapSize == 0)
    {
        degree = fromMiddle;
        repetition = 0;
        return true;
    }

    // Rounding down keeps entry within 0 to mapSize - 1 below the middle key too: with middleKey
    // 60 and mapSize 12, key 59 gives repetition -1 and entry -1 + 12 = 11.
    repetition = floorDivide (fromMiddle, mapSize);
    const auto entry = static_cast<size_t> (fromMiddle - repetition * mapSize);
    // A map with fewer entries than mapSize leaves the rest unmapped. On this return repetition
    // has been written but degree has not.
    if (entry >= degrees.size() || degrees[entry] == unmapped)
        return false;
    degree = degrees[entry];
    return true;
}

std::optional<TuningProblem> readKeyboardMapping (std::string_view text, KeyboardMapping& mapping)
{
    if (auto problem = problemAsText (text))
        return problem;

    KeyboardMapping read;
    Lines lines (text);
    std::string_view line;
    size_t values = 0;
    int32_t referenceLine = 0;

    while (lines.next (line))
    {
        const auto number = lines.lineNumber();
        if (isComment (line) || isBlank (line))
            continue;

        const auto token = leadingToken (line);
        if (values < std::size (header))
        {
            const auto field = header[values++];
            if (const auto kind = readHeaderValue (field, token, read))
                return TuningProblem { *kind, number, field };
            if (field == Field::referenceKey)
                referenceLine = number;
            continue;
        }

        // With a map size of 0 the first entry is already one too many.
        if (static_cast<int32_t> (read.degrees.size()) >= read.mapSize)
            return TuningProblem { Kind::tooManyMapEntries, number };

        int64_t degree = 0;
        if (token == "x" || token == "X")
            read.degrees.push_back (KeyboardMapping::unmapped);
        else if (readCount (token, degree) == Reading::ok && degree <= 1000 * static_cast<int64_t> (mostScaleDegrees))
            read.degrees.push_back (static_cast<int32_t> (degree));
        else
            return TuningProblem { Kind::badMapEntry, number };
    }

    // values counts the header lines read, so header[values] is the first one missing; the
    // reported line is never below 1.
    if (values < std::size (header))
        return TuningProblem { Kind::missingLine, std::max (lines.lineNumber(), 1), header[values] };

    // This check has to wait for the entries, since they decide whether the reference key is
    // mapped; the degree itself is discarded.
    int64_t degree = 0, repetition = 0;
    if (! read.degreeOf (read.referenceKey, degree, repetition))
        return TuningProblem { Kind::referenceUnmapped, referenceLine, Field::referenceKey };

    mapping = std::move (read);
    return std::nullopt;
}

} // namespace pig
