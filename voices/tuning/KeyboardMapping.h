#pragma once

#include "voices/tuning/TuningProblem.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pig
{

// Which key plays which degree of a scale, and at what pitch, as Scala's .kbm files write it. With
// a map size of 0 every key is the next degree from the middle key on. Otherwise the keys repeat a
// pattern of that many, each an entry: a degree, or unmapped (x, and any entry left off at the
// end); each repetition lies the octave degree's pitch (0: the scale's period) above the last.
// Keys outside first..last, like unmapped ones, do not sound.
struct KeyboardMapping
{
    int32_t mapSize = 0;
    int32_t firstKey = 0;
    int32_t lastKey = 127;
    int32_t middleKey = 60;     // plays the scale's 1/1
    int32_t referenceKey = 60;  // sounds at referenceFrequency
    double referenceFrequency = 261.6255653005986; // C4 in equal temperament at A 440 Hz
    int32_t octaveDegree = 0;
    std::vector<int32_t> degrees; // one entry per key of the pattern; -1 for unmapped

    static constexpr int32_t unmapped = -1;

    // The entry for a key: its degree in the pattern and the repetition it lies in. False for an
    // unmapped key (which a linear mapping has none of).
    bool degreeOf (int32_t key, int64_t& degree, int64_t& repetition) const noexcept;
};

// Reads a .kbm text: the seven header values (map size, first, last, middle and reference key,
// reference frequency, octave degree) and the entries, each on its own line; comments ("!" lines),
// blank lines and anything after a value on its line are skipped.
std::optional<TuningProblem> readKeyboardMapping (std::string_view text, KeyboardMapping& mapping);

} // namespace pig
