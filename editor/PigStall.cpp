#include "editor/PigStall.h"

#include "editor/VelmoraFont.h"

#include <cmath>

namespace
{
const std::array<const char*, PigStall::numPigs> pigNames { "Eber", "Alte Sau", "Sau", "Jungsau",
                                                            u8"Läufer", "Ferkel", "Spanferkel" };

const std::array<const char*, 3> callWords { "Grunz!", "Oink!", "Quiiiek!" };

juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

float figureScale (int pig)
{
    return 0.86f - 0.42f * (float) pig / 6.0f;
}
} // namespace

PigStall::PigStall (juce::MidiKeyboardState& state, std::atomic<float>* call)
    : keyboardState (state), callParameter (call)
{
    lastNote.fill (-1);
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

juce::String PigStall::callWord (int callChoice, int note)
{
    if (callChoice >= 1)
        return callWords[(size_t) (juce::jmin (callChoice, 3) - 1)];

    if (note < 48)
        return callWords[0];

    return note < 72 ? callWords[1] : callWords[2];
}

juce::String PigStall::frequencyText (int note)
{
    const auto frequency = 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);

    if (frequency < 100.0f)
        return juce::String ((double) frequency, 1);

    return juce::String (juce::roundToInt (frequency));
}

juce::String PigStall::noteLine (int note)
{
    return noteName (note) + juce::String::fromUTF8 (u8" · ") + frequencyText (note) + " Hz";
}

juce::String PigStall::pigName (int pig)
{
    return juce::String::fromUTF8 (pigNames[(size_t) pig]);
}

juce::String PigStall::octaveRange (int pig)
{
    return noteName (lowestNote + 12 * pig) + juce::String::fromUTF8 (u8" – ") + noteName (lowestNote + 11 + 12 * pig);
}

void PigStall::update()
{
    for (int pig = 0; pig < numPigs; ++pig)
    {
        const auto low = lowestNote + 12 * pig;
        auto held = -1;

        for (int note = low; note < low + 12; ++note)
            if (keyboardState.isNoteOnForChannels (0xffff, note))
                held = note;

        auto target = 0.0f;

        if (held >= 0)
        {
            lastNote[(size_t) pig] = held;
            target = 1.0f;
        }

        auto& a = activity[(size_t) pig];
        a = (target - a) * 0.35f + a;

        // Snap the tail of the decay so an idle stall stops repainting.
        if (a < 0.002f)
            a = 0.0f;
    }
}

void PigStall::timerCallback()
{
    update();
    phase += 0.45f;

    auto anyActive = false;
    for (auto a : activity)
        anyActive = anyActive || a > 0.0f;

    if (anyActive || wasActive)
    {
        ++repaintRequests;
        repaint();
    }

    wasActive = anyActive;
}

void PigStall::paint (juce::Graphics& g)
{
    const auto callChoice = (int) callParameter->load();
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto F = H - 38.0f;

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

    const auto slotWidth = W / (float) numPigs;

    for (int pig = 0; pig < numPigs; ++pig)
    {
        paintPig (g, pig, slotWidth, F);

        const auto left = (float) pig * slotWidth;
        g.setColour (juce::Colour (0xffffffff));
        g.setFont (velmora::font (12.5f, juce::Font::bold));
        g.drawText (pigName (pig), juce::Rectangle<float> (left, F + 9.0f, slotWidth, 15.0f),
                    juce::Justification::centred, true);

        g.setColour (juce::Colour (0xcccfe3ff));
        g.setFont (velmora::font (10.5f, juce::Font::plain));
        g.drawText (octaveRange (pig), juce::Rectangle<float> (left, F + 22.0f, slotWidth, 15.0f), juce::Justification::centred, true);

        paintBubble (g, pig, slotWidth, F, callChoice);
    }
}

void PigStall::paintPig (juce::Graphics& g, int pig, float slotWidth, float floorTop) const
{
    const auto i = (float) pig;
    const auto a = activity[(size_t) pig];
    const auto p = phase;
    const auto c = (i + 0.5f) * slotWidth - 8.0f;
    const auto ground = floorTop + 6.0f;
    const auto s = figureScale (pig);
    const auto t = (i - 6.0f) * -0.65f / 6.0f;
    const auto body = juce::Colour (0xffffb3c7).interpolatedWith (juce::Colour (0xffe88aa6), t);
    const auto shade = body.darker (0.22f);
    const auto snout = body.interpolatedWith (juce::Colour (0xffff6b8a), 0.45f);
    // Small pigs hop higher; the + i keeps the pigs out of step.
    const auto hop = (1.5f - 0.6f * s) * (3.0f * std::sin (1.7f * p + i) + 3.0f) * a;
    const auto tilt = (0.035f * a) * std::sin (3.1f * p + 2.0f * i);
    const auto mouth = (2.5f * std::sin (2.3f * p) + 9.0f) * a;

    juce::Graphics::ScopedSaveState saved (g);

    g.setColour (juce::Colour (0x47000000));
    g.fillEllipse (c - 52.0f * s, ground - 4.0f * s, 104.0f * s, 9.0f * s);

    g.addTransform (juce::AffineTransform::rotation (tilt).scaled (s).translated (c, ground - hop));

    juce::Path tail;
    tail.startNewSubPath (-50.0f, -46.0f);
    tail.cubicTo (-62.0f, -48.0f, -68.0f, -60.0f, -60.0f, -64.0f);
    tail.cubicTo (-52.0f, -68.0f, -50.0f, -56.0f, -57.0f, -55.0f);
    g.setColour (shade);
    g.strokePath (tail, juce::PathStrokeType (3.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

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
        const juce::PathStrokeType arcStroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        for (auto radius : { 11.0f, 18.0f, 25.0f })
        {
            juce::Path arc;
            arc.addCentredArc (62.0f, -50.0f, radius, radius, 0.0f,
                               0.28f * juce::MathConstants<float>::pi, 0.72f * juce::MathConstants<float>::pi, true);
            g.strokePath (arc, arcStroke);
        }
    }
}

void PigStall::paintBubble (juce::Graphics& g, int pig, float slotWidth, float floorTop, int callChoice) const
{
    const auto a = activity[(size_t) pig];
    const auto note = lastNote[(size_t) pig];

    if (! showsBubble (a, note))
        return;

    const auto s = figureScale (pig);
    const auto c = ((float) pig + 0.5f) * slotWidth - 8.0f;
    const auto x = (float) pig * slotWidth + 7.0f;
    const auto width = slotWidth - 14.0f;
    const auto top = juce::jmax (6.0f, floorTop - 100.0f * s - 46.0f);

    juce::Path bubble;
    bubble.addRoundedRectangle (x, top, width, 40.0f, 9.0f);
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
