#pragma once

#include <cstdint>
#include <string>

namespace pig
{

// Files larger than this are not read; no scale or mapping a musician writes comes near it.
constexpr int64_t largestTuningFile = 1 << 20;
// Most degrees a scale, and most keys a mapping's pattern, may have.
constexpr int32_t mostScaleDegrees = 4096;

// Why a Scala scale (.scl) or keyboard mapping (.kbm) was refused, and on which line of its text.
struct TuningProblem
{
    enum class Kind
    {
        fileTooLarge,     // line 0: the whole file
        notText,          // a control character or a zero byte
        missingLine,      // the text ends before the value of `field` (scale: before its degrees)
        badNumber,        // the value of `field` is not a whole number
        noDegrees,
        tooManyDegrees,
        badPitch,         // neither cents (with a point) nor a ratio
        ratioNotPositive, // zero, negative, or a zero denominator
        numberTooLarge,
        tooFewPitches,    // on the line of the degree count
        tooManyPitches,
        keyOutOfRange,    // a key of `field` outside 0..127
        tooManyKeys,      // a mapping pattern longer than mostScaleDegrees
        badFrequency,
        lastBelowFirst,
        badMapEntry,      // neither a degree nor x
        tooManyMapEntries,
        referenceUnmapped // the reference key falls on an x
    };

    // The values of a keyboard mapping's header, in the file's order.
    enum class Field
    {
        none,
        degreeCount,
        mapSize,
        firstKey,
        lastKey,
        middleKey,
        referenceKey,
        referenceFrequency,
        octaveDegree
    };

    Kind kind = Kind::notText;
    int32_t line = 0; // 1 for the first line; 0 when the problem is the whole file
    Field field = Field::none;
};

// What went wrong, without file or line, for a musician (German) and for the renderer's messages.
std::string germanReason (const TuningProblem& problem);
std::string englishReason (const TuningProblem& problem);

} // namespace pig
