/*
 * Builds the eleven parameters for the processor's parameter state: two choices and nine floats,
 * six of them percentages from one helper. The defaults come from a fresh pig::SharedControls,
 * except for stall and gain, which feed the output stage instead of the voices and have theirs
 * here. The text functions affect only how a value is shown.
 */
#include "engine/BorstenharfeProcessor.h"
#include "engine/ParameterIDs.h"
#include "voices/exact/VoiceData.h"

namespace
{
// The unused int is JUCE's maximum text length. Rounding to whole percents is coarser than the
// 0.001 step, so 0.181 and 0.184 both read "18 %".
juce::String percentText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout BorstenharfeProcessor::createLayout()
{
    using Float = juce::AudioParameterFloat;
    using Attributes = juce::AudioParameterFloatAttributes;

    // The 1 beside the ID is JUCE's version hint for the parameter. The last range argument is a
    // skew of 1, which makes the knob linear.
    auto percentParameter = [] (const char* id, const juce::String& name, float defaultValue)
    {
        return std::make_unique<Float> (juce::ParameterID { id, 1 },
                                        name,
                                        juce::NormalisableRange<float> (0.0f, 1.0f, 0.001f, 1.0f),
                                        defaultValue,
                                        Attributes().withStringFromValueFunction (percentText));
    };

    // Names three regions of a continuous knob: 0.5 reads "Eber", 0 "Sau" and -0.5 "Ferkel".
    auto ageText = [] (float value, int) -> juce::String
    {
        if (value > 0.33f)
            return "Eber";
        if (value < -0.33f)
            return "Ferkel";
        return "Sau";
    };

    // 0.25 reads "250 ms" and 1.5 reads "1.50 s".
    auto releaseText = [] (float value, int) -> juce::String
    {
        if (value < 1.0f)
            return juce::String (juce::roundToInt (value * 1000.0f)) + " ms";
        return juce::String (value, 2) + " s";
    };

    auto gainText = [] (float value, int) { return juce::String (value, 1) + " dB"; };

    // The voices' controls start where the parameters do: the defaults live there alone.
    constexpr pig::SharedControls fresh {};
    // Evaluated at compile time, so SharedControls must stay constructible in a constant
    // expression.
    constexpr auto defaults = fresh.controls;

    juce::NormalisableRange<float> releaseRange (0.01f, 2.0f, 0.001f);
    // Puts 250 ms at the middle of the knob, where a linear range would have about 1 s. (0.25 -
    // 0.01) / (2 - 0.01) is about 0.12, which gives a skew of about 0.33.
    releaseRange.setSkewForCentre (0.25f);

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Hosts see the parameters in the order added here. The choices' order matters too:
    // updateParameters() reads them by index and clamps the call to 3, so a fifth call needs that
    // limit raised. CharPointer_UTF8 marks names with an umlaut as UTF-8, since JUCE expects plain
    // ASCII in a bare char pointer.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { pig::ids::call, 1 },
                                                              "Ruf",
                                                              juce::StringArray { "Nach Alter", "Grunzen", "Oink", "Quieken" },
                                                              defaults.call),
                std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { pig::ids::source, 1 },
                                                              "Klang",
                                                              juce::StringArray { "Synthese", "Echte Schweine" },
                                                              fresh.useRecordings ? 1 : 0),
                percentParameter (pig::ids::tune, juce::CharPointer_UTF8 ("Tonsch\xc3\xa4rfe"), defaults.tune),
                percentParameter (pig::ids::spike, "Stachel", defaults.spike),
                std::make_unique<Float> (juce::ParameterID { pig::ids::age, 1 },
                                         "Alter",
                                         juce::NormalisableRange<float> (-1.0f, 1.0f, 0.001f, 1.0f),
                                         defaults.age,
                                         Attributes().withStringFromValueFunction (ageText)),
                percentParameter (pig::ids::rough, "Rauheit", defaults.rough),
                percentParameter (pig::ids::snout, "Schnauze", defaults.snout),
                percentParameter (pig::ids::breath, "Atem", defaults.breath),
                std::make_unique<Float> (juce::ParameterID { pig::ids::release, 1 },
                                         "Ausklang",
                                         releaseRange,
                                         defaults.release,
                                         Attributes().withStringFromValueFunction (releaseText)),
                percentParameter (pig::ids::stall, "Stall", 0.18f),
                std::make_unique<Float> (juce::ParameterID { pig::ids::gain, 1 },
                                         juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke"),
                                         juce::NormalisableRange<float> (-24.0f, 6.0f, 0.1f, 1.0f),
                                         0.0f,
                                         Attributes().withStringFromValueFunction (gainText)));
    return layout;
}
