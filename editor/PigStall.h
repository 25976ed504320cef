#pragma once

#include "editor/CachedLayer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

// Seven cartoon pigs, one per octave from C1 to B7, that wake, hop and call while keys of their
// octave are held. It only watches the keyboard state and the "call" value; mouse input falls through.
// A key the tuning leaves silent wakes no pig.
//
// A tick asks to repaint only what changes: each pig that moves, last tick's place and this one's,
// and each bubble that appears, fades, changes its words or goes. The stall's back over the panel
// behind it, with the pigs' shadows and the floor labels, and every pig at rest are copied from
// pictures painted once per size and scale; an awake pig and a bubble are drawn shape by shape.
// Since the back's picture holds the panel, the stall counts as opaque and JUCE leaves the panel
// beneath it unpainted.
class PigStall : public juce::Component,
                 public juce::Timer
{
public:
    static constexpr int numPigs = 7;
    static constexpr int lowestNote = 24;

    using KeySounds = std::function<bool (int key)>;
    PigStall (juce::MidiKeyboardState& keyboardState, std::atomic<float>* callParameter, KeySounds keySounds = {});

    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void moved() override;
    void parentHierarchyChanged() override;

    // Paints every part shape by shape, without the cached pictures: the picture they are held to.
    void setUsesCachedPictures (bool shouldUse);

    // The bubble's first line for a "call" choice and the note it shows.
    static juce::String callWord (int callChoice, int note);
    // The note's equal-tempered frequency as the bubble writes it, without the unit.
    static juce::String frequencyText (int note);
    // The bubble's second line: note name, frequency and unit.
    static juce::String noteLine (int note);
    // The two labels on the floor under a pig.
    static juce::String pigName (int pig);
    static juce::String octaveRange (int pig);
    static bool showsBubble (float activity, int note) noexcept { return activity > 0.03f && note >= 0; }
    static bool showsSoundArcs (float activity) noexcept { return activity > 0.05f; }

    // Read-only views for tests.
    float getActivity (int pig) const noexcept { return activity[(size_t) pig]; }
    int getLastNote (int pig) const noexcept { return lastNote[(size_t) pig]; }
    int getRepaintRequestCount() const noexcept { return repaintRequests; }

private:
    // Where things stand, from the component's size.
    struct Layout
    {
        float width, height, floorTop, slotWidth;
    };

    // What a bubble shows; its place depends on the layout only.
    struct BubbleLook
    {
        bool shown = false;
        juce::uint8 alpha = 0;
        int note = -1;
        size_t word = 0;

        bool operator== (const BubbleLook& other) const noexcept
        {
            return shown == other.shown && alpha == other.alpha && note == other.note && word == other.word;
        }
        bool operator!= (const BubbleLook& other) const noexcept { return ! operator== (other); }
    };

    // The tail's and the sound arcs' outlines as JUCE strokes them, kept per pig for the device
    // scale they were stroked at: stroking a path costs several times filling its outline.
    struct StrokedOutlines
    {
        float accuracy = 0.0f;
        juce::Path tail;
        std::array<juce::Path, 3> arcs;

        void strokeFor (float deviceScale);
    };

    void update();
    void repaintChanges (const std::array<float, numPigs>& activityBefore, float phaseBefore);
    void repaintArea (juce::Rectangle<float> area);
    BubbleLook bubbleLook (int pig, int callChoice) const noexcept;
    Layout layout() const noexcept;

    // The parts of the picture, shape by shape (PigStallDrawing.cpp).
    static void paintBack (juce::Graphics&, const Layout&);
    static void paintLabels (juce::Graphics&, const Layout&, int pig);
    // A pig is its shadow and its figure. With outlines, the figure's strokes are filled from them
    // instead of stroked.
    static void paintShadow (juce::Graphics&, const Layout&, int pig);
    static void paintFigure (juce::Graphics&, const Layout&, int pig, float activity, float phase,
                             StrokedOutlines* outlines = nullptr);
    // What the translucent stall lets through: its parent's own picture.
    void paintBehind (juce::Graphics&) const;
    static void paintBubble (juce::Graphics&, const Layout&, int pig, float activity, int note, int callChoice);
    // Everything that painting a pig's figure or a bubble can touch, with a pixel to spare for smoothing.
    static juce::Rectangle<float> figureArea (const Layout&, int pig, float activity, float phase);
    static juce::Rectangle<float> bubbleArea (const Layout&, int pig);
    void paintDirectly (juce::Graphics&, int callChoice) const;

    juce::MidiKeyboardState& keyboardState;
    std::atomic<float>* callParameter;
    KeySounds keySounds;
    std::array<float, numPigs> activity {};
    std::array<int, numPigs> lastNote;
    float phase = 0.0f;
    bool wasActive = true;
    int repaintRequests = 0;

    // The first tick repaints the whole stall; later ticks what changed.
    bool wholeStallPending = true;
    std::array<BubbleLook, numPigs> shownBubbles;

    bool usesCachedPictures = true;
    CachedLayer back;
    std::array<CachedLayer, numPigs> restingPigs;
    std::array<StrokedOutlines, numPigs> outlines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PigStall)
};
