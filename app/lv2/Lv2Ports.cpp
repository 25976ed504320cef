/*
 * Derives each port's description and value conversion from the parameter itself, partly from the
 * texts it shows. describe() starts from scaleOf(), which gives 100 where the text at the top of
 * the range ends in " %", and applies that scale to the range and default it reports.
 * normalisedFromPort() goes the other way, with the scale handed in so that it needs no text.
 */
#include "app/lv2/Lv2Ports.h"

#include <cmath>

namespace lv2ports
{
namespace
{
// The processor gives its parameters no unit label; the value texts say it ("70 %", "180 ms",
// "0.0 dB"), and a parameter whose texts hold no digit names its values ("Ferkel", "Sau", "Eber").
juce::String textAt (const juce::RangedAudioParameter& parameter, float value)
{
    return parameter.getText (parameter.convertTo0to1 (value), 0);
}

bool isPercentage (const juce::RangedAudioParameter& parameter)
{
    return textAt (parameter, parameter.getNormalisableRange().end).endsWith (" %");
}
} // namespace

float scaleOf (const juce::RangedAudioParameter& parameter)
{
    // A choice's value is an index into its list, so it is not scaled even if its last text ends
    // in " %".
    return dynamic_cast<const juce::AudioParameterChoice*> (&parameter) == nullptr && isPercentage (parameter) ? 100.0f : 1.0f;
}

float portValueOf (const juce::RangedAudioParameter& parameter, float value)
{
    return value * scaleOf (parameter);
}

std::optional<float> normalisedFromPort (const juce::RangedAudioParameter& parameter, float scale, float portValue) noexcept
{
    if (! std::isfinite (portValue))
        return std::nullopt;

    const auto& range = parameter.getNormalisableRange();
    // The scale comes off before the limit: 150 on a percentage port whose parameter ends at 1
    // gives 1.5, which becomes 1.
    return parameter.convertTo0to1 (juce::jlimit (range.start, range.end, portValue / scale));
}

ControlPort describe (const juce::RangedAudioParameter& parameter)
{
    ControlPort port;
    port.symbol = parameter.paramID;
    port.name = parameter.getName (100);
    port.scale = scaleOf (parameter);

    const auto& range = parameter.getNormalisableRange();
    const float defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
    port.minimum = range.start * port.scale;
    port.maximum = range.end * port.scale;
    port.defaultValue = defaultValue * port.scale;

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        port.isChoice = true;
        for (int i = 0; i < choice->choices.size(); ++i)
            port.scalePoints.emplace_back (static_cast<float> (i), choice->choices[i]);
        return port;
    }

    const auto maximumText = textAt (parameter, range.end);
    // The port carries the parameter's own value and not the number in its text, so a text in ms
    // still gives "s".
    if (port.scale != 1.0f)
        port.unit = "pc";
    else if (maximumText.endsWith (" s") || maximumText.endsWith (" ms"))
        port.unit = "s";
    else if (maximumText.endsWith (" dB"))
        port.unit = "db";

    // Both ends count, hence the extra one: 0 to 1 in steps of 0.01 gives 101. Without an
    // interval, steps stays 0.
    if (range.interval > 0.0f)
        port.steps = juce::roundToInt ((range.end - range.start) / range.interval) + 1;
    // A knob skewed towards its short end: hosts draw it so rather than evenly.
    port.logarithmic = range.skew != 1.0f && range.start > 0.0f;

    const auto named = [&parameter] (float value) { return ! textAt (parameter, value).containsAnyOf ("0123456789"); };
    // A digit in any of the three texts means that no labels are given.
    if (named (range.start) && named (defaultValue) && named (range.end))
        for (const float value : { range.start, defaultValue, range.end })
            port.scalePoints.emplace_back (value * port.scale, textAt (parameter, value));

    return port;
}
} // namespace lv2ports
