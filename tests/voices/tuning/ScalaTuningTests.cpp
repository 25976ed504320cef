// Every key's pitch from a scale and a keyboard mapping.

#include "voices/tuning/ScalaTuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Builds scales and keyboard mappings from short texts in Scala's file formats, runs them through
// pig::tuningOf and compares the resulting table of 128 keys with pitches worked out from ratios.
// scaleOf and mappingOf parse the texts, equalDivisions writes scales of equal steps, and
// semitones turns a frequency ratio into a distance. Pitches count in semitones on the MIDI key
// scale, where 69 is 440 Hz, and sounds tells whether a key plays at all. An empty mapping, {},
// gives the default layout around key 60.
pig::ScalaScale scaleOf (const std::string& text)
{
    pig::ScalaScale scale;
    EXPECT_FALSE (pig::readScalaScale (text, scale));
    return scale;
}

pig::KeyboardMapping mappingOf (const std::string& text)
{
    pig::KeyboardMapping mapping;
    EXPECT_FALSE (pig::readKeyboardMapping (text, mapping));
    return mapping;
}

// Writes degrees 1 to steps - 1 in cents and the period itself as a ratio, so 19 steps of 2/1
// begin with 63.157895. Only 3/1 is recognised besides the octave: another period would still get
// its steps cut from 1200 cents.
std::string equalDivisions (int steps, const char* period = "2/1")
{
    std::string text = std::to_string (steps) + " equal\n" + std::to_string (steps) + "\n";
    const double periodCents = std::string (period) == "3/1" ? 1200.0 * std::log2 (3.0) : 1200.0;
    for (int i = 1; i < steps; ++i)
        text += std::to_string (periodCents * i / steps) + "\n";
    return text + period + "\n";
}

const char* const justMajor = "5-limit major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
// Twelve entries for the keys from 60 up, where x leaves a key without a degree. Key 69 lies nine
// above 60, so it takes degree 5 (5/3) and is fixed at 440 Hz; the 7 before the entries is the
// degree at which the pattern repeats.
const char* const whiteKeysA440 = "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";

double semitones (double ratio) { return 12.0 * std::log2 (ratio); }
} // namespace

TEST (ScalaTuning, WithoutAMappingKey60IsTheUnisonAtMiddleCAndEachKeyTheNextDegree)
{
    const auto tuning = pig::tuningOf (scaleOf (equalDivisions (19)), {});
    EXPECT_EQ (tuning.pitch[60], 60.0f);
    EXPECT_NEAR (tuning.pitch[61], 60.0 + 12.0 / 19.0, 1e-5);
    EXPECT_NEAR (tuning.pitch[79], 72.0, 1e-5) << "19 keys up is the period";
    EXPECT_NEAR (tuning.pitch[41], 48.0, 1e-5);
    EXPECT_NEAR (tuning.pitch[0], 60.0 - 60.0 * 12.0 / 19.0, 1e-5);
    for (int key = 0; key < 128; ++key)
        EXPECT_TRUE (tuning.sounds[key]) << key;
}

TEST (ScalaTuning, TwelveEqualStepsAreEqualTemperament)
{
    const auto tuning = pig::tuningOf (pig::twelveToneEqualScale(), {});
    for (int key = 0; key < 128; ++key)
        EXPECT_NEAR (tuning.pitch[key], key, 2e-5) << key;
}

TEST (ScalaTuning, AMappingPlacesDegreesOnKeysAndTheReferenceKeyAtItsFrequency)
{
    const auto tuning = pig::tuningOf (scaleOf (justMajor), mappingOf (whiteKeysA440));
    EXPECT_NEAR (tuning.pitch[69], 69.0, 1e-5) << "A4 is 440 Hz";
    const double c4 = 69.0 - semitones (5.0 / 3.0); // A is the major sixth above C
    EXPECT_NEAR (tuning.pitch[60], c4, 1e-5);
    EXPECT_NEAR (tuning.pitch[64], c4 + semitones (5.0 / 4.0), 1e-5);
    EXPECT_NEAR (tuning.pitch[67], c4 + semitones (3.0 / 2.0), 1e-5);
    EXPECT_NEAR (tuning.pitch[72], c4 + 12.0, 1e-5) << "the pattern repeats at the octave degree";
    EXPECT_NEAR (tuning.pitch[59], c4 - semitones (16.0 / 15.0), 1e-5) << "B3 lies a semitone 16/15 below C4";
    // Keys 1 and 126 check the pattern far from key 60: 1 is entry 1 five patterns down, 126 is
    // entry 6 five patterns up, and both are x.
    for (const int black : { 61, 63, 66, 68, 70, 1, 126 })
        EXPECT_FALSE (tuning.sounds[black]) << black;
    for (const int white : { 0, 60, 62, 64, 65, 67, 69, 71, 72, 120 })
        EXPECT_TRUE (tuning.sounds[white]) << white;
}

TEST (ScalaTuning, KeysOutsideTheRangeOrOutOfReachDoNotSound)
{
    const auto ranged = pig::tuningOf (pig::twelveToneEqualScale(), mappingOf ("0\n36\n84\n60\n60\n261.6255653\n0\n"));
    EXPECT_FALSE (ranged.sounds[35]);
    EXPECT_TRUE (ranged.sounds[36]);
    EXPECT_TRUE (ranged.sounds[84]);
    EXPECT_FALSE (ranged.sounds[85]);

    // One key per octave: the keyboard soon runs out of what a voice can play.
    const auto octaves = pig::tuningOf (scaleOf ("octaves\n1\n2/1\n"), {});
    EXPECT_NEAR (octaves.pitch[61], 72.0, 1e-5);
    EXPECT_TRUE (octaves.sounds[65]);  // 120 semitones
    EXPECT_FALSE (octaves.sounds[66]); // 132: beyond 13.3 kHz
    EXPECT_FALSE (octaves.sounds[54]); // -12: below 8.2 Hz
    EXPECT_TRUE (octaves.sounds[55]);
}

TEST (ScalaTuning, ANonOctavePeriodRepeatsAtItsOwnRatio)
{
    const auto tuning = pig::tuningOf (scaleOf (equalDivisions (13, "3/1")), {});
    EXPECT_NEAR (tuning.pitch[73], 60.0 + semitones (3.0), 1e-5);
    EXPECT_NEAR (tuning.pitch[47], 60.0 - semitones (3.0), 1e-5);
}

TEST (ScalaTuning, TheOctaveDegreeSetsTheStepBetweenRepetitions)
{
    // Five keys per pattern, each repetition a fifth (degree 7 of 12) higher; 0 means the period.
    const auto scale = pig::twelveToneEqualScale();
    const auto fifths = pig::tuningOf (scale, mappingOf ("5\n0\n127\n60\n60\n261.6255653\n7\n0\n2\n4\nx\n9\n"));
    EXPECT_NEAR (fifths.pitch[65], 67.0, 1e-4);
    EXPECT_NEAR (fifths.pitch[66], 69.0, 1e-4);
    // Key 59 is the last entry (degree 9) of the repetition below, so it sounds at 62, above key
    // 60.
    EXPECT_NEAR (fifths.pitch[59], 60.0 - 7.0 + 9.0, 1e-4);
    EXPECT_FALSE (fifths.sounds[63]);

    const auto periods = pig::tuningOf (scale, mappingOf ("5\n0\n127\n60\n60\n261.6255653\n0\n0\n2\n4\nx\n9\n"));
    EXPECT_NEAR (periods.pitch[65], 72.0, 1e-4);
}

TEST (ScalaTuning, DegreesBeyondTheScaleGoOnIntoTheNextPeriod)
{
    // Degree 9 of a 7-degree scale is one period plus degree 2 (5/4), so key 61 sounds near 75.86.
    const auto tuning = pig::tuningOf (scaleOf (justMajor), mappingOf ("2\n0\n127\n60\n60\n261.6255653\n7\n0\n9\n"));
    EXPECT_NEAR (tuning.pitch[61], 60.0 + 12.0 + semitones (5.0 / 4.0), 1e-5);
}
