/*
 * Works out where each pig, shadow and bubble goes and draws it shape by shape. poseOf turns the
 * slot width, floor, pig index, activity and phase into a Pose, whose transform maps the figure's
 * own coordinates, feet at y = 0, into the stall. The area functions must agree with the paint
 * functions on geometry and thresholds, since too small an area leaves traces of the last tick
 * behind.
 */
#include "editor/PigStall.h"

#include "editor/VelmoraFont.h"

#include <cmath>

namespace
{
// Shrinks the pigs evenly towards the high octaves: pig 0 gets 0.86, pig 3 gets 0.65 and pig 6
// gets 0.44.
float figureScale (int pig)
{
    return 0.86f - 0.42f * (float) pig / 6.0f;
}

// Where a pig stands and how it moves at this activity and phase.
struct Pose
{
    float centre, ground, scale, hop, tilt, mouth;

    // Rotation comes first, while the standing point is still the origin, so a pig tilts about its
    // feet; scaling before the move keeps centre and ground in stall pixels. The hop is subtracted
    // because y grows downwards.
    juce::AffineTransform figure() const
    {
        return juce::AffineTransform::rotation (tilt).scaled (scale).translated (centre, ground - hop);
    }

    juce::Rectangle<float> shadow() const
    {
        return { centre - 52.0f * scale, ground - 4.0f * scale, 104.0f * scale, 9.0f * scale };
    }
};

juce::Path tailPath()
{
    juce::Path tail;
    tail.startNewSubPath (-50.0f, -46.0f);
    tail.cubicTo (-62.0f, -48.0f, -68.0f, -60.0f, -60.0f, -64.0f);
    tail.cubicTo (-52.0f, -68.0f, -50.0f, -56.0f, -57.0f, -55.0f);
    return tail;
}

const juce::PathStrokeType tailStroke (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

// JUCE measures these angles clockwise from twelve o'clock, so 0.28 pi to 0.72 pi opens evenly
// around three o'clock.
juce::Path arcPath (float radius)
{
    juce::Path arc;
    arc.addCentredArc (62.0f, -50.0f, radius, radius, 0.0f, 0.28f * juce::MathConstants<float>::pi,
                       0.72f * juce::MathConstants<float>::pi, true);
    return arc;
}

const std::array<float, 3> arcRadii { 11.0f, 18.0f, 25.0f };
const juce::PathStrokeType arcStroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

// Activity a multiplies hop, tilt and mouth, so at 0 the pose is the same for every phase and one
// picture serves a resting pig. The hop's sine term runs from 0 to 6, never below the ground: at a
// = 1 pig 0 rises up to about 5.9 px and pig 6 up to 7.4 px.
Pose poseOf (float slotWidth, float floorTop, int pig, float a, float p)
{
    const auto i = (float) pig;
    const auto s = figureScale (pig);
    // Small pigs hop higher; the + i keeps the pigs out of step.
    return { (i + 0.5f) * slotWidth - 8.0f,
             floorTop + 6.0f,
             s,
             (1.5f - 0.6f * s) * (3.0f * std::sin (1.7f * p + i) + 3.0f) * a,
             (0.035f * a) * std::sin (3.1f * p + 2.0f * i),
             (2.5f * std::sin (2.3f * p) + 9.0f) * a };
}

// Every shape of the figure in its own coordinates: the tail's stroke reaches x = -69.6, the ears
// y = -100, the snout x = 67 and the outer sound arc, stroked, x = 88.1.
const juce::Rectangle<float> figureAlone { -70.0f, -101.0f, 138.0f, 102.0f };
const juce::Rectangle<float> figureWithArcs { -70.0f, -101.0f, 159.0f, 102.0f };
} // namespace

// Uses the same arc threshold as paintFigure, or arcs would fall outside the repainted area.
// transformedBy returns the upright box around the tilted rectangle.
juce::Rectangle<float> PigStall::figureArea (const Layout& l, int pig, float activity, float phase)
{
    const auto pose = poseOf (l.slotWidth, l.floorTop, pig, activity, phase);
    return (showsSoundArcs (activity) ? figureWithArcs : figureAlone).transformedBy (pose.figure()).expanded (1.0f);
}

// Repeats paintBubble's left edge, width and top, so both must change together. The height of 49
// reaches from the box's top to the tail's tip.
juce::Rectangle<float> PigStall::bubbleArea (const Layout& l, int pig)
{
    const auto top = juce::jmax (6.0f, l.floorTop - 100.0f * figureScale (pig) - 46.0f);
    return juce::Rectangle<float> ((float) pig * l.slotWidth + 7.0f, top, l.slotWidth - 14.0f, 49.0f).expanded (1.0f);
}

void PigStall::paintBack (juce::Graphics& g, const Layout& l)
{
    const auto W = l.width;
    const auto H = l.height;
    const auto F = l.floorTop;

    g.setColour (juce::Colour (0x8c061430));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, 12.0f);

    juce::Path floor;
    floor.addRoundedRectangle (0.0f, F, W, 38.0f, 12.0f, 12.0f, false, false, true, true);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff7d1f3f), 0.0f, F, juce::Colour (0xff4a1029), 0.0f, H, false));
    g.fillPath (floor);

    g.setColour (juce::Colour (0xccffcf3f));
    g.fillRect (juce::Rectangle<float> (0.0f, F, W, 1.5f));

    g.setColour (juce::Colour (0xff1d3b66));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (W - 1.0f, 0.0f), juce::jmax (H - 1.0f, 0.0f), 12.0f, 1.0f);
}

void PigStall::paintLabels (juce::Graphics& g, const Layout& l, int pig)
{
    const auto left = (float) pig * l.slotWidth;
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (velmora::font (12.5f, juce::Font::bold));
    g.drawText (pigName (pig), juce::Rectangle<float> (left, l.floorTop + 9.0f, l.slotWidth, 15.0f),
                juce::Justification::centred, true);

    g.setColour (juce::Colour (0xcccfe3ff));
    g.setFont (velmora::font (10.5f, juce::Font::plain));
    g.drawText (octaveRange (pig), juce::Rectangle<float> (left, l.floorTop + 22.0f, l.slotWidth, 15.0f),
                juce::Justification::centred, true);
}

void PigStall::StrokedOutlines::strokeFor (float deviceScale)
{
    // The stroke's flattening follows the device scale, which wobbles in its last bits as the pig
    // tilts; outlines stroked within a ten-thousandth of it come out the same.
    if (std::abs (deviceScale - accuracy) <= 1.0e-4f * deviceScale)
        return;

    // Changes only when the outlines are rebuilt, so small drifts add up until they pass the
    // tolerance. The initial 0 makes the first call stroke.
    accuracy = deviceScale;
    // The identity transform keeps the outlines in the figure's coordinates, so hop and tilt need
    // no new stroking; deviceScale only sets how finely the curves are flattened.
    tailStroke.createStrokedPath (tail, tailPath(), {}, deviceScale);
    for (size_t k = 0; k < arcRadii.size(); ++k)
        arcStroke.createStrokedPath (arcs[k], arcPath (arcRadii[k]), {}, deviceScale);
}

// The shadow does not hop.
void PigStall::paintShadow (juce::Graphics& g, const Layout& l, int pig)
{
    g.setColour (juce::Colour (0x47000000));
    g.fillEllipse (poseOf (l.slotWidth, l.floorTop, pig, 0.0f, 0.0f).shadow());
}

// Later shapes cover earlier ones: the body hides the tail's root and the tops of the darker legs,
// the snout part of the mouth and tusk.
void PigStall::paintFigure (juce::Graphics& g, const Layout& l, int pig, float a, float p, StrokedOutlines* outlines)
{
    const auto i = (float) pig;
    const auto pose = poseOf (l.slotWidth, l.floorTop, pig, a, p);
    // 0.65 for pig 0, 0.325 for pig 3 and 0 for pig 6, so larger pigs are a deeper pink.
    const auto t = (i - 6.0f) * -0.65f / 6.0f;
    const auto body = juce::Colour (0xffffb3c7).interpolatedWith (juce::Colour (0xffe88aa6), t);
    const auto shade = body.darker (0.22f);
    const auto snout = body.interpolatedWith (juce::Colour (0xffff6b8a), 0.45f);
    const auto mouth = pose.mouth;

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (pose.figure());

    // Must follow addTransform, so that the factor includes the figure's own scale: on a display
    // of scale 2, pig 0 strokes for about 1.72.
    if (outlines != nullptr)
        outlines->strokeFor (g.getInternalContext().getPhysicalPixelScaleFactor());

    g.setColour (shade);
    if (outlines != nullptr)
        g.fillPath (outlines->tail);
    else
        g.strokePath (tailPath(), tailStroke);

    g.fillRoundedRectangle (-38.0f, -22.0f, 13.0f, 22.0f, 4.0f);
    g.fillRoundedRectangle (14.0f, -22.0f, 13.0f, 22.0f, 4.0f);

    g.setColour (body);
    g.fillEllipse (-54.0f, -66.0f, 92.0f, 54.0f);
    g.fillRoundedRectangle (-24.0f, -22.0f, 13.0f, 22.0f, 4.0f);
    g.fillRoundedRectangle (27.0f, -22.0f, 13.0f, 22.0f, 4.0f);

    g.setColour (juce::Colour (0xb22a1020));
    g.fillRoundedRectangle (-24.0f, -5.0f, 13.0f, 5.0f, 2.0f);
    g.fillRoundedRectangle (27.0f, -5.0f, 13.0f, 5.0f, 2.0f);

    g.setColour (body);
    g.fillEllipse (10.0f, -86.0f, 48.0f, 46.0f);

    juce::Path ear;
    ear.startNewSubPath (18.0f, -80.0f);
    ear.quadraticTo (12.0f, -100.0f, 32.0f, -86.0f);
    ear.closeSubPath();
    g.setColour (shade);
    g.fillPath (ear);
    g.fillPath (ear, juce::AffineTransform::translation (17.0f, 2.0f));

    g.setColour (juce::Colour (0xff7d1f3f));
    // Opens mostly downwards, from -53 - 0.15 * mouth to -50 + 0.85 * mouth: at mouth = 10 it
    // spans -54.5 to -41.5, and at rest a slit 3 units high remains.
    g.fillEllipse (37.0f, -53.0f - 0.15f * mouth, 20.0f, mouth + 3.0f);

    if (mouth > 3.0f)
    {
        g.setColour (juce::Colour (0xffff6b8a));
        g.fillEllipse (41.0f, 0.5f * mouth - 53.0f, 12.0f, 0.45f * mouth);
    }

    if (pig == 0)
    {
        juce::Path tusk;
        tusk.addTriangle (40.0f, -50.0f, 45.0f, -50.0f, 41.0f, -61.0f);
        g.setColour (juce::Colour (0xfffff3d6));
        g.fillPath (tusk);
    }

    g.setColour (snout);
    g.fillEllipse (42.0f, -68.0f, 25.0f, 19.0f);

    g.setColour (juce::Colour (0xbf2a1020));
    g.fillEllipse (48.0f, -61.5f, 4.0f, 6.0f);
    g.fillEllipse (57.0f, -61.5f, 4.0f, 6.0f);

    // The eye narrows while the pig calls.
    g.setColour (juce::Colour (0xff2a1020));
    g.fillEllipse (33.0f, -75.0f, 6.5f, 7.0f - 1.5f * a);
    g.setColour (juce::Colour (0xffffffff));
    g.fillEllipse (35.0f, -74.0f, 2.2f, 2.2f);

    if (showsSoundArcs (a))
    {
        g.setColour (juce::Colour (0xffffcf3f).withAlpha (a * 0.9f));

        for (size_t k = 0; k < arcRadii.size(); ++k)
        {
            if (outlines != nullptr)
                g.fillPath (outlines->arcs[k]);
            else
                g.strokePath (arcPath (arcRadii[k]), arcStroke);
        }
    }
}

void PigStall::paintBubble (juce::Graphics& g, const Layout& l, int pig, float a, int note, int callChoice)
{
    const auto s = figureScale (pig);
    const auto c = ((float) pig + 0.5f) * l.slotWidth - 8.0f;
    const auto x = (float) pig * l.slotWidth + 7.0f;
    const auto width = l.slotWidth - 14.0f;
    // Puts the box above the ears but at least 6 px below the stall's top. For pig 0, floorTop =
    // 200 gives 68, with the tail's tip at 117, 3 px above the resting ears' limit; floorTop = 120
    // gives -12, raised to 6.
    const auto top = juce::jmax (6.0f, l.floorTop - 100.0f * s - 46.0f);

    juce::Path bubble;
    bubble.addRoundedRectangle (x, top, width, 40.0f, 9.0f);
    // The tail overlaps the box by 1 px within the same path, so a fading bubble shows neither a
    // seam nor a denser strip. Its tip follows the scale: c + 22.4 for pig 0, c + 11.4 for pig 6.
    bubble.addTriangle (c + 12.0f, top + 39.0f, c + 28.0f, top + 39.0f, c + 26.0f * s, top + 49.0f);
    g.setColour (juce::Colours::white.withAlpha (a));
    g.fillPath (bubble);

    g.setColour (juce::Colour (0xff0a2147).withAlpha (a));
    g.setFont (velmora::font (14.0f, juce::Font::bold));
    g.drawText (callWord (callChoice, note), juce::Rectangle<float> (x, top + 2.0f, width, 22.0f),
                juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff12386e).withAlpha (a));
    g.setFont (velmora::font (11.5f, juce::Font::plain));
    g.drawText (noteLine (note), juce::Rectangle<float> (x, top + 20.0f, width, 18.0f), juce::Justification::centred, true);
}
