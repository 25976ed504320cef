#pragma once

#include <cmath>
#include <string>

// Scala texts the tuning tests play, with the frequency every key must sound at, worked out here
// from the scale's own numbers rather than through the instrument's tables.
namespace testing_support
{
inline constexpr double middleC = 261.6255653005986;

inline std::string equalDivisionsText (int steps)
{
    std::string text = "! " + std::to_string (steps) + "edo.scl\n!\n" + std::to_string (steps)
                       + " equal divisions of the octave\n " + std::to_string (steps) + "\n!\n";
    for (int i = 1; i < steps; ++i)
        text += " " + std::to_string (1200.0 * i / steps) + "\n";
    return text + " 2/1\n";
}

inline double equalDivisionsFrequency (int steps, int key) { return middleC * std::exp2 ((key - 60) / static_cast<double> (steps)); }

// Ptolemy's intense diatonic on the white keys, A4 at 440 Hz; the black keys are unmapped.
inline const char* const justMajorText = "! ptolemy.scl\n!\nPtolemy's Intense Diatonic, just C major\n 7\n!\n"
                                         " 9/8\n 5/4\n 4/3\n 3/2\n 5/3\n 15/8\n 2/1\n";
inline const char* const whiteKeysText = "! white keys, A4 = 440 Hz\n12\n0\n127\n60\n69\n440.0\n7\n"
                                         "0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";

// The frequency of a white key under the two texts above; 0 for a black key.
inline double justMajorFrequency (int key)
{
    static const int degreeOfKey[12] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };
    static const double ratio[7] = { 1.0, 9.0 / 8.0, 5.0 / 4.0, 4.0 / 3.0, 3.0 / 2.0, 5.0 / 3.0, 15.0 / 8.0 };
    const int step = ((key - 60) % 12 + 12) % 12;
    const int octave = (key - 60 - step) / 12;
    if (degreeOfKey[step] < 0)
        return 0.0;
    const double c4 = 440.0 / ratio[5];
    return c4 * ratio[degreeOfKey[step]] * std::exp2 (octave);
}

// A pentatonic slendro-like scale of five equal steps, on five keys of every twelve with the
// others unmapped (x or left off), starting on key 62 at 293.66 Hz.
inline const char* const fiveEqualText = "five equal steps\n5\n240.\n480.\n720.\n960.\n2/1\n";
inline const char* const fiveOfTwelveText = "12\n0\n127\n62\n62\n293.66\n5\n0\nx\n1\nx\n2\nx\nx\n3\nx\n4\n";

inline double fiveOfTwelveFrequency (int key)
{
    static const int degreeOfKey[12] = { 0, -1, 1, -1, 2, -1, -1, 3, -1, 4, -1, -1 };
    const int step = ((key - 62) % 12 + 12) % 12;
    const int pattern = (key - 62 - step) / 12;
    return degreeOfKey[step] < 0 ? 0.0 : 293.66 * std::exp2 (pattern + degreeOfKey[step] / 5.0);
}
} // namespace testing_support
