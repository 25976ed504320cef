#pragma once

// Where JUCE 7.0.5 and 8.0.6 part for the engine and the editor: the fonts, a line's width and the
// parameters' copies (the fonts' part is in JuceVersion.cpp). What the voices need is in
// voices/JuceVersionBasics.h, which this includes.

#include "voices/JuceVersionBasics.h"

namespace juce
{
class AudioProcessorValueTreeState;
class Font;
class Typeface;
} // namespace juce

namespace juceVersion
{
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
} // namespace juceVersion
