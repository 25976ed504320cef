/*
 * Pins down what a host and a user see of the processor's parameters: ids, order, names, the
 * wording of values, and the mapping between the host's normalised 0 to 1 and each parameter's own
 * unit. Every test builds its own processor, so none depends on values another has set. Expected
 * texts are compared exactly, so a changed label, rounding rule or default has to be changed here
 * too.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* defaultText;
};

// The literals hold UTF-8 bytes as hex escapes, which juce::String would not decode from a plain
// char pointer.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// getText expects a normalised value, so the value is converted first. Nothing is set on the
// processor, and one instance can serve all the cases.
juce::String textOf (BorstenharfeProcessor& processor, const char* id, float value)
{
    auto& p = parameter (processor, id);
    return p.getText (p.convertTo0to1 (value), 1024);
}
} // namespace

TEST (Parameters, ElevenInLayoutOrderWithNamesAndDefaultTexts)
{
    // The position in this table is the parameter's index in the processor. A hex escape swallows
    // any hex digits that follow it; the umlauts here are both followed by "r", which ends the
    // escape.
    const ExpectedParameter expected[] = {
        { "call", "Ruf", "Nach Alter" },
        { "source", "Klang", "Synthese" },
        { "tune", "Tonsch\xc3\xa4rfe", "70 %" },
        { "spike", "Stachel", "60 %" },
        { "age", "Alter", "Sau" },
        { "rough", "Rauheit", "35 %" },
        { "snout", "Schnauze", "50 %" },
        { "breath", "Atem", "0 %" },
        { "release", "Ausklang", "180 ms" },
        { "stall", "Stall", "18 %" },
        { "gain", "Lautst\xc3\xa4rke", "0.0 dB" },
    };

    BorstenharfeProcessor processor;
    const auto& params = processor.getParameters();
    // Stops the test on a wrong count, as the loop below indexes both lists up to 11.
    ASSERT_EQ (params.size(), 11);

    for (int i = 0; i < 11; ++i)
    {
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (p->getParameterID(), expected[i].id);
        EXPECT_EQ (p->getName (100), utf8 (expected[i].name));
        EXPECT_EQ (p->getCurrentValueAsText(), utf8 (expected[i].defaultText));
        EXPECT_EQ (p->getLabel(), juce::String());
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue());
    }
}

TEST (Parameters, ValueTextsFollowTheirRules)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // Pairs of values close together bracket the places where the wording changes: age switches
    // between 0.329 and 0.331 on either side of zero, and release goes from milliseconds to
    // seconds at 1.0.
    const Case cases[] = {
        { "tune", 0.125f, "12 %" }, // halves go to the even neighbour
        { "tune", 0.135f, "14 %" },
        { "stall", 0.0f, "0 %" },
        { "stall", 1.0f, "100 %" },
        { "age", -1.0f, "Ferkel" },
        { "age", -0.331f, "Ferkel" },
        { "age", -0.329f, "Sau" },
        { "age", -0.2f, "Sau" },
        { "age", 0.329f, "Sau" },
        { "age", 0.331f, "Eber" },
        { "age", 0.5f, "Eber" },
        { "age", 1.0f, "Eber" },
        { "release", 0.01f, "10 ms" },
        { "release", 0.999f, "999 ms" },
        { "release", 1.0f, "1.00 s" },
        { "release", 1.5f, "1.50 s" },
        { "release", 2.0f, "2.00 s" },
        { "gain", -24.0f, "-24.0 dB" },
        { "gain", 6.0f, "6.0 dB" },
        { "gain", -12.3f, "-12.3 dB" },
    };

    BorstenharfeProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (textOf (processor, c.id, c.value), utf8 (c.text)) << c.id << " " << c.value;
}

TEST (Parameters, RangesSnapAndSkew)
{
    BorstenharfeProcessor processor;

    auto& release = parameter (processor, "release");
    EXPECT_NEAR (release.convertFrom0to1 (0.5f), 0.25f, 1e-6f);
    EXPECT_FLOAT_EQ (release.convertFrom0to1 (0.0f), 0.01f);
    EXPECT_FLOAT_EQ (release.convertFrom0to1 (1.0f), 2.0f);
    // The skew puts 0.25 s at the middle of the 0.01 to 2.0 range: log (0.5) / log (0.24 / 1.99)
    // is about 0.32769.
    EXPECT_NEAR (release.getNormalisableRange().skew, 0.32769027f, 1e-6f);

    // Gain snaps to tenths and tune to thousandths, while a gain of 9 lies outside the range and
    // is held at its end, 6.
    setValue (processor, "gain", -12.34f);
    EXPECT_NEAR (rawValue (processor, "gain"), -12.3f, 1e-5f);
    setValue (processor, "tune", 0.12345f);
    EXPECT_NEAR (rawValue (processor, "tune"), 0.123f, 1e-6f);
    setValue (processor, "gain", 9.0f);
    EXPECT_FLOAT_EQ (rawValue (processor, "gain"), 6.0f);
}

TEST (Parameters, ChoicesHaveOneStepPerChoiceAndIndexRawValues)
{
    BorstenharfeProcessor processor;
    EXPECT_EQ (parameter (processor, "call").getNumSteps(), 4);
    EXPECT_EQ (parameter (processor, "source").getNumSteps(), 2);

    for (int i = 0; i < 4; ++i)
    {
        setValue (processor, "call", static_cast<float> (i));
        // The raw value is the choice's index, not its normalised position: the last choice reads
        // 3, not 1. Small whole numbers are exact in float, so plain equality is enough.
        EXPECT_EQ (rawValue (processor, "call"), static_cast<float> (i));
    }
    setValue (processor, "source", 1.0f);
    EXPECT_EQ (rawValue (processor, "source"), 1.0f);
    EXPECT_EQ (parameter (processor, "source").getCurrentValueAsText(), "Echte Schweine");
}

TEST (Parameters, TypedTextIsReadInTheParametersOwnUnit)
{
    BorstenharfeProcessor processor;
    auto& tune = parameter (processor, "tune");
    EXPECT_FLOAT_EQ (tune.convertFrom0to1 (tune.getValueForText ("0.5")), 0.5f);
    // Although tune is displayed in percent, typed text is not: "50" is read as 50.0 and held at
    // the top of the range, 1.0.
    EXPECT_FLOAT_EQ (tune.convertFrom0to1 (tune.getValueForText ("50")), 1.0f);
}
