/*
 * Checks the look and feel by what it produces. Fonts, slider layout and tooltip bounds are
 * compared as numbers; knobs, tooltips and glyphs are drawn into an in-memory image and judged by
 * their pixels. The tests need no editor, processor or window and share no state. Where an image
 * is read back, the Graphics object lives in an inner block, so drawing has ended before the first
 * pixel is read.
 */
#include "editor/VelmoraLookAndFeel.h"
#include "engine/JuceVersion.h"

#include <gtest/gtest.h>

TEST (VelmoraFont, StyleNameFollowsTheFlags)
{
    struct Case
    {
        int flags;
        const char* style;
    };

    for (const auto& c : { Case { juce::Font::plain, "Regular" }, Case { juce::Font::bold, "Bold" },
                           Case { juce::Font::italic, "Italic" },
                           Case { juce::Font::bold | juce::Font::italic, "Bold Italic" } })
    {
        EXPECT_EQ (velmora::styleName (c.flags), c.style);

        const auto font = velmora::font (12.5f, c.flags);
        EXPECT_EQ (font.getTypefaceStyle(), c.style) << "flags " << c.flags;
        // A substitute face may be drawn at its own share of the height, the same for every style and size.
        EXPECT_FLOAT_EQ (font.getHeight(), 12.5f * velmora::font (100.0f, juce::Font::plain).getHeight() / 100.0f);
        // With a share of 0.9, for example, height 100 is reported as 90 and 12.5 as 11.25. The
        // share may be 1 but not more.
        EXPECT_LE (font.getHeight(), 12.5f);
        EXPECT_EQ (font.isBold(), (c.flags & juce::Font::bold) != 0);
        EXPECT_EQ (font.isItalic(), (c.flags & juce::Font::italic) != 0);
    }
}

TEST (VelmoraFont, EveryStyleDrawsItsOwnRealGlyphs)
{
    // A missing family gives an empty stand-in typeface in JUCE 7: no ink, guessed widths, no bold.
    const auto ink = [] (int flags)
    {
        juce::Image image (juce::Image::ARGB, 300, 60, true);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colours::white);
            g.setFont (velmora::font (38.0f, flags));
            g.drawSingleLineText ("Velmora Soft", 4, 45);
        }

        // Alpha runs from 0 to 1 per pixel, so the sum is roughly the number of pixels covered by
        // the text.
        double sum = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    };

    const auto regular = ink (juce::Font::plain);
    EXPECT_GT (regular, 500.0);
    // If regular gave 1000, bold would have to exceed 1200; a regular face standing in for bold
    // would give the same ink. Bold italic is measured against italic, so the slant is equal on
    // both sides and the weight decides.
    EXPECT_GT (ink (juce::Font::bold), 1.2 * regular);
    EXPECT_GT (ink (juce::Font::bold | juce::Font::italic), 1.2 * ink (juce::Font::italic));

    const auto makerWidth = juceVersion::textWidth (velmora::font (38.0f, juce::Font::bold).withExtraKerningFactor (-0.01f),
                                                    "Velmora Soft");
    EXPECT_GT (makerWidth, 150.0f);
    EXPECT_LE (makerWidth, 260.0f) << "the maker name must fit its header box";
}

TEST (VelmoraLookAndFeel, KnobIsARoundDialCentredInItsAreaAndFillingIt)
{
    VelmoraLookAndFeel lookAndFeel;
    juce::Slider slider;
    const auto pi = juce::MathConstants<float>::pi;

    struct Case
    {
        juce::Rectangle<int> area;
        float position;
    };

    // The editor's knob area, and areas taller or wider than it, in a larger picture.
    for (const auto& c : { Case { { 20, 10, 85, 86 }, 1.0f }, Case { { 20, 10, 85, 86 }, 0.0f },
                           Case { { 7, 30, 60, 100 }, 0.5f }, Case { { 10, 5, 120, 50 }, 1.0f } })
    {
        SCOPED_TRACE (c.area.toString() + " at " + juce::String (c.position));
        // Larger than the areas on all sides, so paint that strays outside is caught instead of
        // being clipped away by the image.
        juce::Image image (juce::Image::ARGB, 160, 160, true);
        {
            juce::Graphics g (image);
            // Angles run clockwise from the top, so 1.25 pi to 2.75 pi is a sweep of 270 degrees
            // with a quarter-turn gap centred on the bottom.
            lookAndFeel.drawRotarySlider (g, c.area.getX(), c.area.getY(), c.area.getWidth(), c.area.getHeight(),
                                          c.position, 1.25f * pi, 2.75f * pi, slider);
        }

        juce::Rectangle<int> ink;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        // 85 by 86 gives 85, 60 by 100 gives 60 and 120 by 50 gives 50. The width is compared
        // because the gap at the bottom can make the drawn shape less tall.
        const auto side = juce::jmin (c.area.getWidth(), c.area.getHeight());
        EXPECT_TRUE (c.area.contains (ink)) << ink.toString();
        EXPECT_NEAR ((float) ink.getWidth(), (float) side, 8.0f) << "the dial fills the area's smaller side";
        EXPECT_NEAR (ink.toFloat().getCentreX(), c.area.toFloat().getCentreX(), 1.0f);
        // The gap of the sweep is at the bottom, so the dial's circle shows at the top.
        EXPECT_NEAR ((float) ink.getY(), c.area.toFloat().getCentreY() - 0.5f * (float) ink.getWidth(), 1.0f);
    }
}

TEST (VelmoraLookAndFeel, SliderLayoutPutsAFullWidthBoxOfAtMost20PixelsBelow)
{
    VelmoraLookAndFeel lookAndFeel;
    juce::Slider slider;
    // The 92 by 18 asked for here must not show up in the layout, which sets the box size itself.
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 92, 18);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> knob, box;
    };

    // The box takes the smaller of 20 and the height from the bottom: 106 leaves 86 for the knob,
    // while 12 is used up by the box and leaves the knob a height of 0.
    for (const auto& c : { Case { 85, 106, { 0, 0, 85, 86 }, { 0, 86, 85, 20 } },
                           Case { 40, 12, { 0, 0, 40, 0 }, { 0, 0, 40, 12 } } })
    {
        slider.setSize (c.width, c.height);
        const auto layout = lookAndFeel.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, c.knob);
        EXPECT_EQ (layout.textBoxBounds, c.box);
    }
}

TEST (VelmoraLookAndFeel, DisabledKnobNeverShowsTheValueArc)
{
    VelmoraLookAndFeel lookAndFeel;
    juce::Slider slider;
    const auto pi = juce::MathConstants<float>::pi;

    const auto amberPixels = [&] (bool enabled, float position)
    {
        slider.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 85, 86, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawRotarySlider (g, 0, 0, 85, 86, position, 1.25f * pi, 2.75f * pi, slider);
        }

        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                // Strong red with little blue, nearly opaque: soft edges do not count.
                if (pixel.getAlpha() > 200 && pixel.getRed() > 200 && pixel.getBlue() < 100)
                    ++count;
            }
        return count;
    };

    EXPECT_GT (amberPixels (true, 1.0f), 300);
    // At 0.001 the arc spans about 0.27 degrees. A count of 0 shows that nothing else on an
    // enabled dial is taken for amber.
    EXPECT_EQ (amberPixels (true, 0.001f), 0);
    EXPECT_EQ (amberPixels (false, 1.0f), 0);
}

TEST (VelmoraLookAndFeel, TooltipIsSetInTheEditorsFaceAndColours)
{
    VelmoraLookAndFeel lookAndFeel;
    const auto font = velmora::font (13.0f, juce::Font::plain);
    const juce::Rectangle<int> parent (0, 0, 980, 680);

    const juce::String shortTip ("Raumanteil");
    const juce::Point<int> pointer (100, 100);
    // From the upper left the tip goes right of and below the pointer; from 900, 600 it goes left
    // and above, which keeps it inside the parent.
    const auto bounds = lookAndFeel.getTooltipBounds (shortTip, pointer, parent);
    EXPECT_GT ((float) bounds.getWidth(), juceVersion::textWidth (font, shortTip)) << "the text fits with a margin";
    EXPECT_LT ((float) bounds.getWidth(), juceVersion::textWidth (font, shortTip) + 30.0f);
    EXPECT_GT ((float) bounds.getHeight(), font.getHeight());
    EXPECT_LT ((float) bounds.getHeight(), 2.0f * font.getHeight()) << "a short tip takes one line";
    EXPECT_FALSE (bounds.contains (pointer));
    EXPECT_GT (bounds.getX(), pointer.x) << "beside the pointer, towards the middle";
    EXPECT_GT (bounds.getY(), pointer.y);

    const juce::Point<int> lowerRight (900, 600);
    const auto opposite = lookAndFeel.getTooltipBounds (shortTip, lowerRight, parent);
    EXPECT_LT (opposite.getRight(), lowerRight.x);
    EXPECT_LT (opposite.getBottom(), lowerRight.y);

    const auto longTip = juce::String::fromUTF8 (u8"Echte Aufnahmen vom Grunzen bis zum Quieken, Stimmung über die Tonschärfe");
    const auto wrapped = lookAndFeel.getTooltipBounds (longTip, { 900, 600 }, parent);
    EXPECT_LE (wrapped.getWidth(), 414);
    EXPECT_GT (wrapped.getHeight(), 2.0f * font.getHeight()) << "a long tip wraps";
    EXPECT_TRUE (parent.contains (wrapped));

    juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, shortTip, bounds.getWidth(), bounds.getHeight());
    }

    // In the look and feel's tooltip colours, so the tip matches the rest of the panel.
    const auto background = lookAndFeel.findColour (juce::TooltipWindow::backgroundColourId);
    const auto text = lookAndFeel.findColour (juce::TooltipWindow::textColourId);
    // Just inside the left edge at mid height: past the outline, before the text.
    EXPECT_EQ (image.getPixelAt (4, bounds.getHeight() / 2), background);
    EXPECT_EQ (image.getPixelAt (bounds.getWidth() / 2, 0), lookAndFeel.findColour (juce::TooltipWindow::outlineColourId));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";

    // Soft glyph edges blend text and background and so are darker than the text; the brightest
    // pixel lies inside a stroke and carries the pure text colour.
    auto brightest = background;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > brightest.getBrightness())
                brightest = image.getPixelAt (x, y);
    EXPECT_EQ (brightest, text) << "the text is drawn in the tooltip text colour";
}
