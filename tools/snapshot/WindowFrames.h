#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace snapshot
{

// Paints a component frame after frame as a window on the screen does: each frame paints only the
// areas the component and its children asked to repaint since the last one, into one picture that
// keeps everything else. No display is needed.
class WindowFrames
{
public:
    // Makes the component visible, so that its children's repaints reach it.
    explicit WindowFrames (juce::Component& topLevel);
    ~WindowFrames();

    // The window's first frame: the whole component.
    void paintAll();

    // Paints what was asked for since the last frame and returns that area, in the component's pixels.
    juce::RectangleList<int> paintPending();

    const juce::Image& getImage() const noexcept { return image; }

private:
    class Recorder;

    void paint (const juce::RectangleList<int>& area);

    juce::Component& component;
    Recorder* recorder; // owned by the component
    juce::Image image;
    juce::Image scratch;

    JUCE_DECLARE_NON_COPYABLE (WindowFrames)
};

} // namespace snapshot
