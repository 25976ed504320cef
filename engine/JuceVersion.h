#pragma once

// The one place that tells apart the two JUCE versions the instrument builds with: 7.0.5 (Debian 12)
// and 8.0.6 (Debian 13), which cmake/Juce.cmake accepts. Everything else uses what both have; where
// they part, it asks here (the fonts' part is in JuceVersion.cpp, so that the voices, which know
// only juce_audio_basics, can include this too).

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

#define BORSTENHARFE_JUCE8 (JUCE_MAJOR_VERSION >= 8)

namespace juce
{
class Font;
class Typeface;
} // namespace juce

namespace juceVersion
{
constexpr bool isJuce8 = BORSTENHARFE_JUCE8;

// Fonts measured as JUCE 7 measures them (JUCE 8 calls this the legacy metrics and takes the
// family, style and height as FontOptions), so that every text keeps its size and place.
juce::Font font (const juce::String& family, const juce::String& style, float height);
juce::Font font (const juce::ReferenceCountedObjectPtr<juce::Typeface>& typeface, float height);
juce::Font font (float height); // JUCE's default sans-serif face

// The width a line of text takes as it is drawn (JUCE 8 shapes it first).
float textWidth (const juce::Font& font, const juce::String& text);

// The (N)RPN message a controller completes, if it completes one.
inline std::optional<juce::MidiRPNMessage> parseRpn (juce::MidiRPNDetector& detector, int channel, int controller,
                                                     int value) noexcept
{
#if BORSTENHARFE_JUCE8
    return detector.tryParse (channel, controller, value);
#else
    juce::MidiRPNMessage message {};
    if (detector.parseControllerMessage (channel, controller, value, message))
        return message;
    return std::nullopt;
#endif
}
} // namespace juceVersion
