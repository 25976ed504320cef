// Reading Scala scales (.scl) and keyboard mappings (.kbm): what is taken as the format documents it,
// and what is refused, with the line that says why.

#include "voices/tuning/KeyboardMapping.h"
#include "voices/tuning/ScalaScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Kind = pig::TuningProblem::Kind;
using Field = pig::TuningProblem::Field;

namespace
{
// Lines that begin with an exclamation mark are skipped, the first other line is the description,
// and the next gives the number of degrees. The twelfth pitch, 2/1, is the period and not a
// further key inside the octave.
const char* const meantone = "! meanquar.scl\n"
                             "!\n"
                             "1/4-comma meantone scale. Pietro Aaron's temperament (1523)\n"
                             " 12\n"
                             "!\n"
                             " 76.04900\n"
                             " 193.15686\n"
                             " 310.26471   minor third\n"
                             " 5/4\n"
                             " 503.42157\n"
                             " 579.47057\n"
                             " 696.57843\n"
                             " 25/16\n"
                             " 889.73529\n"
                             " 1006.84314\n"
                             " 1082.89214\n"
                             " 2/1\n";

struct Refused
{
    const char* name;
    std::string text;
    Kind kind;
    int32_t line;
    Field field = Field::none;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failing parameter would appear as a dump of its raw bytes.
void PrintTo (const Refused& r, std::ostream* os) { *os << r.name; }

// The problem is the one the case expects, and says itself in both languages.
void expectProblem (const std::optional<pig::TuningProblem>& problem, const Refused& c)
{
    // A failed ASSERT returns from this helper alone, which is enough to keep the lines below from
    // dereferencing an empty optional.
    ASSERT_TRUE (problem);
    EXPECT_EQ (problem->kind, c.kind);
    EXPECT_EQ (problem->line, c.line);
    EXPECT_EQ (problem->field, c.field);
    EXPECT_FALSE (pig::germanReason (*problem).empty());
    EXPECT_FALSE (pig::englishReason (*problem).empty());
}
} // namespace

TEST (ScalaScale, ReadsCentsRatiosCommentsAndTheDescription)
{
    pig::ScalaScale scale;
    // The reader returns a problem or nothing, so an empty result, false here, means the text was
    // accepted.
    ASSERT_FALSE (pig::readScalaScale (meantone, scale));
    EXPECT_EQ (scale.description, "1/4-comma meantone scale. Pietro Aaron's temperament (1523)");
    ASSERT_EQ (scale.cents.size(), 12u);
    EXPECT_DOUBLE_EQ (scale.cents[0], 76.049);
    EXPECT_DOUBLE_EQ (scale.cents[2], 310.26471); // the words after the value are no part of it
    // A ratio becomes 1200 * log2 (ratio) cents, so 5/4 gives about 386.31. It is compared with a
    // tolerance because it is computed, unlike the decimal values that are taken as written.
    EXPECT_NEAR (scale.cents[3], 386.3137139, 1e-6);    // 5/4
    EXPECT_NEAR (scale.cents[7], 772.6274277, 1e-6);    // 25/16
    EXPECT_DOUBLE_EQ (scale.cents.back(), 1200.0);       // the period
}

TEST (ScalaScale, TakesWhatScalaFilesInTheWildHold)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string description;
        std::vector<double> cents;
    };
    // A decimal point marks a value as cents and its absence as a ratio, so a bare 3 means 3/1,
    // about 1901.955 cents. Cents may be negative. The byte-order mark is a literal of its own
    // because a hex escape takes in every hex digit after it and would swallow the b of "bom".
    const Case cases[] = {
        { "empty description, CRLF, whole number ratio", "!x\r\n\r\n2\r\n 3/2\r\n 3\r\n", "", { 701.955001, 1901.955001 } },
        { "negative cents, leading point, plus sign", "neg\n3\n-5.5\n.5\n+1200.\n", "", { -5.5, 0.5, 1200.0 } },
        { "blank lines between degrees, a byte-order mark", "\xEF\xBB\xBF" "bom\n2\n\n 100.0\n\n  2/1\n\n", "bom", { 100.0, 1200.0 } },
        { "Latin-1 description", "Ptolem\xe4isch\n1\n2/1", "Ptolem\xe4isch", { 1200.0 } },
        { "non-octave period", "Bohlen-Pierce\n2\n 146.30423\n 3/1\n", "Bohlen-Pierce", { 146.30423, 1901.955001 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        pig::ScalaScale scale;
        const auto problem = pig::readScalaScale (c.text, scale);
        // The message is only evaluated when the assertion fails, so problem is dereferenced only
        // when it holds a value.
        ASSERT_FALSE (problem) << "line " << problem->line;
        if (! c.description.empty())
            EXPECT_EQ (scale.description, c.description);
        ASSERT_EQ (scale.cents.size(), c.cents.size());
        for (size_t i = 0; i < c.cents.size(); ++i)
            EXPECT_NEAR (scale.cents[i], c.cents[i], 1e-5);
    }
}

class RefusedScale : public ::testing::TestWithParam<Refused>
{
};

TEST_P (RefusedScale, SaysWhyAndOnWhichLine)
{
    const auto& c = GetParam();
    pig::ScalaScale scale;
    // Several texts fail after their description has been read, for example "d" followed by a
    // count of 0. The preset word would be overwritten if the reader filled the scale as it went
    // along.
    scale.description = "kept";
    expectProblem (pig::readScalaScale (c.text, scale), c);
    EXPECT_EQ (scale.description, "kept") << "a refused text leaves the scale as it was";
}

INSTANTIATE_TEST_SUITE_P (
    Texts, RefusedScale,
    ::testing::Values (
        Refused { "Empty", "", Kind::missingLine, 1, Field::degreeCount },
        Refused { "OnlyComments", "! a\n! b\n", Kind::missingLine, 2, Field::degreeCount },
        Refused { "CountNotANumber", "d\ntwelve\n", Kind::badNumber, 2, Field::degreeCount },
        Refused { "NegativeCount", "d\n-3\n", Kind::badNumber, 2, Field::degreeCount },
        Refused { "NoDegrees", "d\n0\n", Kind::noDegrees, 2 },
        Refused { "TooManyDegrees", "d\n4097\n", Kind::tooManyDegrees, 2 },
        Refused { "HugeCount", "d\n99999999999999999999999\n", Kind::tooManyDegrees, 2 },
        Refused { "FewerDegreesThanCounted", "d\n!\n 3\n 9/8\n 2/1\n", Kind::tooFewPitches, 3 },
        Refused { "MoreDegreesThanCounted", "d\n2\n9/8\n2/1\n3/1\n", Kind::tooManyPitches, 5 },
        Refused { "NeitherCentsNorRatio", "d\n2\n9/8\nfifth\n", Kind::badPitch, 4 },
        Refused { "TwoPoints", "d\n1\n1.2.3\n", Kind::badPitch, 3 },
        Refused { "ZeroRatio", "d\n2\n0/1\n2/1\n", Kind::ratioNotPositive, 3 },
        Refused { "ZeroDenominator", "d\n2\n3/2\n5/0\n", Kind::ratioNotPositive, 4 },
        Refused { "NegativeRatio", "d\n1\n-2/1\n", Kind::ratioNotPositive, 3 },
        Refused { "RatioTooLarge", "d\n1\n99999999999999999999/1\n", Kind::numberTooLarge, 3 },
        Refused { "CentsTooLarge", "d\n1\n99999999.0\n", Kind::numberTooLarge, 3 },
        Refused { "BinaryJunk", std::string ("d\n2\n3/2\0\x01\x02", 11) + "\n2/1\n", Kind::notText, 3 },
        Refused { "TooLarge", "d\n1\n2/1\n" + std::string (1 << 20, '!'), Kind::fileTooLarge, 0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (KeyboardMapping, ReadsTheHeaderAndTheEntries)
{
    // Seven header values come first, in the order checked below, then one entry per key of the
    // repeating pattern, starting at the middle key. Words after a value are ignored.
    const char* const whiteKeys = "! white keys, a major scale\n"
                                  "12 ! size of map\n"
                                  "0\n"
                                  "127\n"
                                  "60\n"
                                  "69\n"
                                  "440.0\n"
                                  "7\n"
                                  "! mapping\n"
                                  "0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
    pig::KeyboardMapping mapping;
    ASSERT_FALSE (pig::readKeyboardMapping (whiteKeys, mapping));
    EXPECT_EQ (mapping.mapSize, 12);
    EXPECT_EQ (mapping.firstKey, 0);
    EXPECT_EQ (mapping.lastKey, 127);
    EXPECT_EQ (mapping.middleKey, 60);
    EXPECT_EQ (mapping.referenceKey, 69);
    EXPECT_EQ (mapping.referenceFrequency, 440.0);
    EXPECT_EQ (mapping.octaveDegree, 7);
    // An x is stored as -1, which cannot be confused with a degree because negative entries are
    // refused.
    EXPECT_EQ (mapping.degrees, (std::vector<int32_t> { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 }));

    int64_t degree = 0, repetition = 0;
    // Key 59 is one below the middle key, so it takes the last entry of the pattern one repetition
    // down: degree 6, repetition -1. The division has to round towards minus infinity, since
    // truncating -1 / 12 would give repetition 0 and an index of -1. Key 61 falls on an x, and key
    // 72 starts the next repetition.
    EXPECT_TRUE (mapping.degreeOf (59, degree, repetition));
    EXPECT_EQ (degree, 6);
    EXPECT_EQ (repetition, -1);
    EXPECT_FALSE (mapping.degreeOf (61, degree, repetition));
    EXPECT_TRUE (mapping.degreeOf (72, degree, repetition));
    EXPECT_EQ (degree, 0);
    EXPECT_EQ (repetition, 1);
}

TEST (KeyboardMapping, LeftOffEntriesAreUnmappedAndSizeZeroIsLinear)
{
    pig::KeyboardMapping shortMap;
    // The map size is 5 but only two entries follow, so key 61 finds the second one and key 62
    // finds none.
    ASSERT_FALSE (pig::readKeyboardMapping ("5\n0\n127\n60\n60\n261.6\n0\n0\n1\n", shortMap));
    int64_t degree = 0, repetition = 0;
    EXPECT_TRUE (shortMap.degreeOf (61, degree, repetition));
    EXPECT_FALSE (shortMap.degreeOf (62, degree, repetition)) << "an entry left off at the end is unmapped";

    pig::KeyboardMapping linear;
    // With size 0 there is no pattern and the degree is the distance from the middle key: 50 - 62
    // = -12.
    ASSERT_FALSE (pig::readKeyboardMapping ("0\n0\n127\n62\n69\n432\n0\n", linear));
    EXPECT_TRUE (linear.degreeOf (50, degree, repetition));
    EXPECT_EQ (degree, -12);
    EXPECT_EQ (linear.referenceFrequency, 432.0);
}

class RefusedMapping : public ::testing::TestWithParam<Refused>
{
};

TEST_P (RefusedMapping, SaysWhyAndOnWhichLine)
{
    const auto& c = GetParam();
    pig::KeyboardMapping mapping;
    // The refused texts that get as far as the middle key mostly give 60, so a 1 left in place
    // shows that nothing was written before the whole text was accepted.
    mapping.middleKey = 1;
    expectProblem (pig::readKeyboardMapping (c.text, mapping), c);
    EXPECT_EQ (mapping.middleKey, 1) << "a refused text leaves the mapping as it was";
}

INSTANTIATE_TEST_SUITE_P (
    Texts, RefusedMapping,
    ::testing::Values (
        Refused { "Empty", "", Kind::missingLine, 1, Field::mapSize },
        Refused { "EndsBeforeTheFrequency", "12\n0\n127\n60\n69\n", Kind::missingLine, 5, Field::referenceFrequency },
        Refused { "SizeNotANumber", "twelve\n", Kind::badNumber, 1, Field::mapSize },
        Refused { "MapTooLarge", "5000\n", Kind::tooManyKeys, 1, Field::mapSize },
        Refused { "FirstKeyOutOfRange", "0\n128\n", Kind::keyOutOfRange, 2, Field::firstKey },
        Refused { "NegativeMiddleKey", "0\n0\n127\n-1\n", Kind::badNumber, 4, Field::middleKey },
        Refused { "LastBelowFirst", "0\n60\n59\n", Kind::lastBelowFirst, 3, Field::lastKey },
        Refused { "ZeroFrequency", "0\n0\n127\n60\n69\n0.0\n0\n", Kind::badFrequency, 6, Field::referenceFrequency },
        Refused { "FrequencyNotANumber", "0\n0\n127\n60\n69\nA4\n0\n", Kind::badFrequency, 6, Field::referenceFrequency },
        Refused { "EntryNeitherDegreeNorX", "2\n0\n127\n60\n60\n440\n2\n0\ny\n", Kind::badMapEntry, 9 },
        Refused { "NegativeEntry", "2\n0\n127\n60\n60\n440\n2\n0\n-1\n", Kind::badMapEntry, 9 },
        Refused { "MoreEntriesThanKeys", "2\n0\n127\n60\n60\n440\n2\n0\n1\n2\n", Kind::tooManyMapEntries, 10 },
        Refused { "EntriesOnALinearMap", "0\n0\n127\n60\n60\n440\n0\n0\n", Kind::tooManyMapEntries, 8 },
        Refused { "ReferenceKeyUnmapped", "2\n0\n127\n60\n61\n440\n2\n0\nx\n", Kind::referenceUnmapped, 5, Field::referenceKey },
        Refused { "ReferenceKeyLeftOff", "3\n0\n127\n60\n62\n440\n3\n0\n1\n", Kind::referenceUnmapped, 5, Field::referenceKey },
        Refused { "BinaryJunk", std::string ("0\n0\n\x7f\x00\x01", 7), Kind::notText, 3 }),
    [] (const auto& info) { return std::string (info.param.name); });
