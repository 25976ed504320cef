#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A part of a component's picture that stays as it is from frame to frame, painted once into an
// image on the device's own pixel grid (its physical scale and its sub-pixel offset) and copied
// pixel for pixel afterwards: what painting the part itself gives, at a fraction of the cost, and
// as sharp at every scale. The image is painted again whenever the scale or the sub-pixel offset
// on the device or the part's area changed.
class CachedLayer
{
public:
    using Painter = std::function<void (juce::Graphics&)>;

    // Draws the part, which covers area and which paintPart paints, both in g's coordinates. An
    // opaque part covers its area's every pixel. Where the pixels cannot be copied, paintPart paints
    // straight into g.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const Painter& paintPart, bool opaque = false);

    // Whether draw can copy pixels in this context: JUCE's software renderer, drawing scaled alike
    // both ways and moved, neither rotated nor stretched.
    static bool canDraw (juce::Graphics& g);

    void clear() { image = {}; }

private:
    struct Grid
    {
        float scale = 0.0f;
        juce::Point<float> offset; // where the origin falls between device pixels, 0..1
        bool valid = false;
    };

    static Grid gridOf (juce::Graphics& g);

    juce::Image image;
    Grid grid;
    juce::Rectangle<float> paintedArea;
    juce::Rectangle<int> pixels; // the image's place on the grid, in device pixels from the origin
};
