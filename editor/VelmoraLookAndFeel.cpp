/*
 * Gives the editor's JUCE widgets their colours, fonts, slider layout, tooltips and knobs. The
 * constructor stores the colours that widgets, and drawTooltip here, look up later by id. A
 * tooltip is measured in getTooltipBounds and painted in drawTooltip, both through tooltipLayout.
 * A knob's area comes from getSliderLayout, and drawRotarySlider takes its radii from
 * knobGeometry.
 */
#include "editor/VelmoraLookAndFeel.h"

namespace
{
// Where a knob's parts sit inside its knob area.
struct KnobGeometry
{
    float outerRadius; // R: half the smaller side after a 3 px inset
    float arcRadius;   // r: track and value arc
    float bodyRadius;  // k: the knob body
    juce::Point<float> centre;
};

// The 5 px stroke is centred 2.5 px inside the outer radius, so it ends exactly there, and 4 px
// stay free between it and the body. A 60 x 48 area at the origin gives radii 21, 18.5 and 12
// around (30, 24).
KnobGeometry knobGeometry (int x, int y, int width, int height)
{
    const juce::Rectangle<float> area ((float) x + 3.0f, (float) y + 3.0f,
                                       (float) juce::jmax (width - 6, 0), (float) juce::jmax (height - 6, 0));
    const auto outer = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    return { outer, outer - 2.5f, outer - 9.0f, area.getCentre() };
}
} // namespace

VelmoraLookAndFeel::VelmoraLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffcfe3ff));
    // Outline and background have zero alpha, so a value's text stands directly on what lies
    // behind the slider.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0x662aa7ff));
    setColour (juce::Label::textColourId, juce::Colour (0xff8fd0ff));
    setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff2aa7ff));
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff061430));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x14ffffff));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff2aa7ff));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffcfe3ff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff2f5f9e));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff061430));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xffcfe3ff));
    setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff2f5f9e));
}

// Ignores the button's height, so the text keeps one size on tall and low buttons alike.
juce::Font VelmoraLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return velmora::font (14.0f, juce::Font::bold);
}

juce::Font VelmoraLookAndFeel::getLabelFont (juce::Label&)
{
    return velmora::font (12.5f, juce::Font::plain);
}

// Puts the text box along the bottom whatever position the slider itself asks for. A slider of 80
// x 100 gets an 80 x 80 knob area above a 20 px box; at 20 px height or less the box takes
// everything and the knob area is empty.
juce::Slider::SliderLayout VelmoraLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    const auto boxHeight = juce::jmin (height, 20);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height - boxHeight };
    layout.textBoxBounds = { 0, height - boxHeight, width, boxHeight };
    return layout;
}

// Measuring and drawing share this layout, so the text breaks into the same lines in both. Lines
// are at most 400 px wide and balanced, which avoids a lone short word at the end.
juce::TextLayout VelmoraLookAndFeel::tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, velmora::font (13.0f, juce::Font::plain), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (string, 400.0f);
    return layout;
}

// JUCE's placement: beside the pointer, on the side with more room, inside the parent.
juce::Rectangle<int> VelmoraLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // The colour does not affect the size, so any will do here.
    const auto layout = tooltipLayout (tipText, juce::Colours::black);
    // Adds 7 px on each side and 3 px above and below. The cast drops the fraction, which costs
    // the margin less than a pixel.
    const auto w = (int) (layout.getWidth() + 14.0f);
    const auto h = (int) (layout.getHeight() + 6.0f);

    // In a parent from 0 to 1920, a tip 114 px wide goes to x = 1374 for a pointer at 1500, ending
    // 12 px left of it, and to x = 124 for a pointer at 100.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w, h)
        .constrainedWithin (parentArea);
}

void VelmoraLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    const auto cornerSize = 5.0f;

    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), cornerSize, 1.0f);

    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

// Paints track, value arc, body and pointer in that order. JUCE's angles are radians clockwise
// from twelve o'clock, for the arcs as for the pointer's rotation, so the pointer always aims at
// the value arc's end.
void VelmoraLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider& slider)
{
    const auto geometry = knobGeometry (x, y, width, height);
    const auto R = geometry.outerRadius;
    const auto r = geometry.arcRadius;
    const auto k = geometry.bodyRadius;
    const auto cx = geometry.centre.x;
    const auto cy = geometry.centre.y;
    const juce::PathStrokeType stroke (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff1d3b66));
    g.strokePath (track, stroke);

    // From 1.2 pi to 2.8 pi, a position of 0.25 gives 1.6 pi.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // Near zero the stroke's rounded caps would still leave a dot, so the arc is left out; a
    // disabled slider shows the bare track.
    if (slider.isEnabled() && sliderPosProportional > 0.001f)
    {
        juce::Path value;
        value.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, angle, true);
        // The gradient spans the whole knob from lower left to upper right, not the arc's length,
        // so a point on the arc keeps its colour while the value changes.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffcf3f), cx - R, cy + R,
                                                 juce::Colour (0xffff7a2a), cx + R, cy - R, false));
        g.strokePath (value, stroke);
    }

    const juce::Rectangle<float> body (cx - k, cy - k, 2.0f * k, 2.0f * k);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff415f8b), cx, cy - k,
                                             juce::Colour (0xff061430), cx, cy + k, false));
    g.fillEllipse (body);

    g.setColour (slider.isMouseOverOrDragging() ? juce::Colour (0xff2aa7ff) : juce::Colour (0xff2f5f9e));
    g.drawEllipse (body, 1.0f);

    juce::Path pointer;
    // Built upright around the origin, starting 3 px inside the body's edge: with k = 12 it runs
    // from y = -9 to -2.4. The transform below must turn it before moving it to the centre, or it
    // would swing around the component's corner.
    pointer.addRoundedRectangle (-1.5f, 3.0f - k, 3.0f, 0.55f * k, 1.5f, 1.5f, true, true, true, true);
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}
