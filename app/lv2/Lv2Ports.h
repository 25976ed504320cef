#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The plug-in's LV2 ports, read from the processor's own parameters: the Turtle the build writes
// and the values the plug-in takes from its control ports come from here, so they cannot drift.
// Control ports come first, one per parameter in layout order (port index = parameter index).
namespace lv2ports
{
inline constexpr std::uint32_t numParameters = 11;
inline constexpr std::uint32_t events = numParameters; // atom:Sequence of MIDI in
inline constexpr std::uint32_t leftOutput = numParameters + 1;
inline constexpr std::uint32_t rightOutput = numParameters + 2;
inline constexpr std::uint32_t numPorts = numParameters + 3;

// A parameter shown through a control port. Values are in the port's own units: the parameter's
// value times scale (a percentage knob's 0..1 is 0..100 on its port, so hosts show "60 %").
struct ControlPort
{
    juce::String symbol; // the parameter's ID, as the state stores it
    juce::String name;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    float scale = 1.0f;
    bool isChoice = false;
    juce::String unit; // an LV2 unit's name ("pc", "s", "db"), or empty
    int steps = 0;      // values on the parameter's grid, 0 where that is no help to a host
    bool logarithmic = false;
    std::vector<std::pair<float, juce::String>> scalePoints; // value, label
};

ControlPort describe (const juce::RangedAudioParameter& parameter);

// A port value divided by this is the parameter's value. Asks the parameter for texts (allocates).
float scaleOf (const juce::RangedAudioParameter& parameter);

// The parameter's value (in its own unit) shown on its port.
float portValueOf (const juce::RangedAudioParameter& parameter, float value);

// The normalised parameter value a port value asks for: limited to the range; nullopt where it is
// no number (NaN or infinite). Allocates nothing; call it on the audio thread.
std::optional<float> normalisedFromPort (const juce::RangedAudioParameter& parameter, float scale, float portValue) noexcept;
} // namespace lv2ports
