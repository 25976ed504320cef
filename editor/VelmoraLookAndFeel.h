#pragma once

#include "editor/VelmoraFont.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's dark-navy style with blue and amber accents.
class VelmoraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VelmoraLookAndFeel();

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The tooltip text laid out in lines of at most 400 px, as both functions above use it.
    static juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour);
};
