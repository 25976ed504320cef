/*
 * Animates a row of pigs, one for each octave, that react to the keys held on the keyboard. A
 * timer reads the key state, moves each pig's activity towards on or off and asks for repaints
 * just where the picture changes. Painting then combines cached pictures of the still parts with
 * freshly drawn active pigs and speech bubbles. activity, lastNote and phase carry the state from
 * the timer to the painting.
 */
#include "editor/PigStall.h"

#include "voices/exact/CallShape.h"

#include <cmath>

namespace
{
// Indexed by pig, from the lowest octave to the highest.
const std::array<const char*, PigStall::numPigs> pigNames { "Eber", "Alte Sau", "Sau", "Jungsau",
                                                            u8"Läufer", "Ferkel", "Spanferkel" };

const std::array<const char*, 3> callWords { "Grunz!", "Oink!", "Quiiiek!" };

// Turns the call that a key makes into an index into callWords, so the words must stand in the
// order of the call values, starting at pig::grunt.
size_t callWordIndex (int callChoice, int note)
{
    return static_cast<size_t> (pig::callForKey (callChoice, note) - pig::grunt);
}

juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}
} // namespace

PigStall::PigStall (juce::MidiKeyboardState& state, std::atomic<float>* call, KeySounds sounds)
    : keyboardState (state), callParameter (call), keySounds (std::move (sounds))
{
    // -1 means that no key of this pig's octave has sounded yet.
    lastNote.fill (-1);
    setInterceptsMouseClicks (false, false);
    // An opaque component must fill all its pixels itself, so paint also draws the panel behind
    // the stall.
    setOpaque (true);
    startTimerHz (30);
}

juce::String PigStall::callWord (int callChoice, int note)
{
    return callWords[callWordIndex (callChoice, note)];
}

juce::String PigStall::frequencyText (int note)
{
    // Equal temperament around note 69 at 440 Hz: note 60 gives 262, while note 24, being below
    // 100 Hz, keeps one decimal and gives 32.7.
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
    // Both ends belong to the range: the lowest key plus 11 is the twelfth.
    return noteName (lowestNote + 12 * pig) + juce::String::fromUTF8 (u8" – ") + noteName (lowestNote + 11 + 12 * pig);
}

void PigStall::update()
{
    for (int pig = 0; pig < numPigs; ++pig)
    {
        const auto low = lowestNote + 12 * pig;
        auto held = -1;

        // The mask covers all 16 channels. Later notes overwrite earlier ones, so the highest
        // sounding key wins. Without a keySounds callback, each held key counts.
        for (int note = low; note < low + 12; ++note)
            if (keyboardState.isNoteOnForChannels (0xffff, note) && (! keySounds || keySounds (note)))
                held = note;

        auto target = 0.0f;

        if (held >= 0)
        {
            // Kept after the key is released, so the bubble can fade out with its note still in
            // it.
            lastNote[(size_t) pig] = held;
            target = 1.0f;
        }

        auto& a = activity[(size_t) pig];
        // Covers 35 % of the remaining distance per tick: 0, 0.35, 0.58 on the way up. After
        // release it falls from 1 to below 0.002 in 15 ticks, about half a second.
        a = (target - a) * 0.35f + a;

        // Snap the tail of the decay so an idle stall stops repainting.
        if (a < 0.002f)
            a = 0.0f;
    }
}

void PigStall::timerCallback()
{
    // Copied before update changes them, because the area of the old picture has to be repainted
    // too.
    const auto activityBefore = activity;
    const auto phaseBefore = phase;

    update();
    phase += 0.45f;

    auto anyActive = false;
    for (auto a : activity)
        anyActive = anyActive || a > 0.0f;

    // wasActive allows one more pass after the last pig comes to rest, which clears its final
    // moving picture and its bubble.
    if (anyActive || wasActive)
    {
        ++repaintRequests;
        repaintChanges (activityBefore, phaseBefore);
    }

    wasActive = anyActive;
}

// The previous frame is worked out again from the previous tick's state in today's layout: a
// resize in between has repainted everything in that layout.
void PigStall::repaintChanges (const std::array<float, numPigs>& activityBefore, float phaseBefore)
{
    const auto callChoice = (int) callParameter->load();
    const auto l = layout();

    for (int pig = 0; pig < numPigs; ++pig)
    {
        const auto before = activityBefore[(size_t) pig];
        const auto now = activity[(size_t) pig];

        // The union erases the pig where it was and draws it where it is now.
        if (before > 0.0f || now > 0.0f)
            repaintArea (figureArea (l, pig, before, phaseBefore).getUnion (figureArea (l, pig, now, phase)));

        const auto look = bubbleLook (pig, callChoice);
        // A held note whose bubble no longer changes costs no repaint.
        if (look != shownBubbles[(size_t) pig])
            repaintArea (bubbleArea (l, pig));
        shownBubbles[(size_t) pig] = look;
    }

    if (wholeStallPending)
        repaint();

    wholeStallPending = false;
}

void PigStall::repaintArea (juce::Rectangle<float> area)
{
    // Rounds outwards, so partly covered pixels at the edges are repainted as well.
    repaint (area.getSmallestIntegerContainer());
}

PigStall::BubbleLook PigStall::bubbleLook (int pig, int callChoice) const noexcept
{
    const auto a = activity[(size_t) pig];
    const auto note = lastNote[(size_t) pig];

    if (! showsBubble (a, note))
        return {};

    // Words and colours are all the bubble shows; its colours change with the activity's alpha byte.
    return { true, juce::Colours::white.withAlpha (a).getAlpha(), note, callWordIndex (callChoice, note) };
}

PigStall::Layout PigStall::layout() const noexcept
{
    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    return { W, H, H - 38.0f, W / (float) numPigs };
}

void PigStall::paint (juce::Graphics& g)
{
    const auto callChoice = (int) callParameter->load();

    // Contexts whose pixels cannot be copied get the whole picture drawn shape by shape.
    if (! usesCachedPictures || ! CachedLayer::canDraw (g))
    {
        if (isOpaque())
            paintBehind (g);

        paintDirectly (g, callChoice);
        return;
    }

    const auto l = layout();

    // The shadows and the floor labels go with the back: no figure or bubble reaches down to them.
    back.draw (g, getLocalBounds().toFloat(), [this, &l] (juce::Graphics& bg)
    {
        paintBehind (bg);
        paintBack (bg, l);
        for (int pig = 0; pig < numPigs; ++pig)
        {
            paintShadow (bg, l, pig);
            paintLabels (bg, l, pig);
        }
    }, true);

    for (int pig = 0; pig < numPigs; ++pig)
    {
        const auto a = activity[(size_t) pig];

        if (a > 0.0f)
        {
            // JUCE builds every shape's edge table over the clip's bounds and cuts it along every
            // gap in the clip: held to the pig's own area, both stay small.
            juce::Graphics::ScopedSaveState saved (g);
            // False means that nothing of this area needs drawing, so the figure is skipped.
            if (g.reduceClipRegion (figureArea (l, pig, a, phase).getSmallestIntegerContainer()))
                paintFigure (g, l, pig, a, phase, &outlines[(size_t) pig]);
        }
        else
        {
            // Activity and phase are both passed as 0, so a resting pig looks the same at each
            // tick and its picture can be reused.
            restingPigs[(size_t) pig].draw (g, figureArea (l, pig, 0.0f, 0.0f),
                                            [&l, pig] (juce::Graphics& pg) { paintFigure (pg, l, pig, 0.0f, 0.0f); });
        }

        const auto note = lastNote[(size_t) pig];
        if (showsBubble (a, note))
        {
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (bubbleArea (l, pig).getSmallestIntegerContainer()))
                paintBubble (g, l, pig, a, note, callChoice);
        }
    }
}

void PigStall::paintBehind (juce::Graphics& g) const
{
    if (auto* parent = getParentComponent())
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Moves the origin so that the parent paints in its own coordinates: a stall at 16, 110
        // shifts it by -16, -110. Without a parent nothing is drawn.
        g.setOrigin (-getPosition());
        parent->paint (g);
    }
}

void PigStall::setUsesCachedPictures (bool shouldUse)
{
    usesCachedPictures = shouldUse;
    // When not opaque, JUCE paints the panel behind the stall itself, and paint leaves that step
    // out.
    setOpaque (shouldUse);
    back.clear();
}

// The back's picture holds what lies behind the stall.
void PigStall::moved()
{
    back.clear();
}

void PigStall::parentHierarchyChanged()
{
    // A different parent means a different background in the picture.
    back.clear();
}

// Draws from back to front, with a pig's bubble over its own figure and labels.
void PigStall::paintDirectly (juce::Graphics& g, int callChoice) const
{
    const auto l = layout();
    paintBack (g, l);

    for (int pig = 0; pig < numPigs; ++pig)
    {
        const auto a = activity[(size_t) pig];
        const auto note = lastNote[(size_t) pig];
        paintShadow (g, l, pig);
        paintFigure (g, l, pig, a, phase);
        paintLabels (g, l, pig);

        if (showsBubble (a, note))
            paintBubble (g, l, pig, a, note, callChoice);
    }
}
