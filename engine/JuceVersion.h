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
class AudioProcessorValueTreeState;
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

// A parameter's value lives three times: in the parameter, in the value processBlock reads and in the
// state's value tree. JUCE 7 keeps the two copies exactly equal to the parameter; JUCE 8 ties them
// with a tolerance of about a float's epsilon, and a fresh processor's copies keep the unsnapped
// default: "release" plays and saves 0.17999999 where the host sees, and JUCE 7 plays and saves,
// 0.18000001. Once the copies start equal they stay so, since every value is a point of its
// parameter's grid, computed one way. Called when the parameters have been made; with JUCE 7 it
// changes nothing.
void settleParameters (juce::AudioProcessorValueTreeState&);

// Whether bytes are UTF-8 (a scale file's, or else Latin-1; a state's, or else refused). JUCE 8's
// check passes a Latin-1 letter that two ASCII letters follow (the "ä" of "Ptolemäisch" in
// Latin-1) as the start of a three-byte character, since it does not look at the top bits of the
// bytes after a first one; here they must be continuation bytes, as JUCE 7 requires.
inline bool isUtf8 (const char* data, int size)
{
#if BORSTENHARFE_JUCE8
    for (int i = 0; i < size; ++i)
    {
        const auto first = static_cast<unsigned char> (data[i]);
        const int following = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : first >= 0xc0 ? 1 : 0;
        for (int k = 1; k <= following; ++k)
            if (i + k >= size || (static_cast<unsigned char> (data[i + k]) & 0xc0) != 0x80)
                return false;
        i += following;
    }
#endif
    return juce::CharPointer_UTF8::isValidString (data, size);
}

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
