#pragma once

// Where the two JUCE versions the instrument builds with part: 7.0.5 (Debian 12) and 8.0.6
// (Debian 13), which cmake/Juce.cmake accepts. Everything else uses what both have. This header holds
// what the voices need (juce_core and juce_audio_basics); engine/JuceVersion.h adds the fonts and the
// parameters on top. Nowhere else asks which JUCE it is.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

#define BORSTENHARFE_JUCE8 (JUCE_MAJOR_VERSION >= 8)

namespace juceVersion
{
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
