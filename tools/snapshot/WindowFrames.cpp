#include "tools/snapshot/WindowFrames.h"

namespace snapshot
{

// JUCE hands every repaint of a top-level component to its cached image before its peer; with no
// peer this is where the asked-for areas can be collected.
class WindowFrames::Recorder : public juce::CachedComponentImage
{
public:
    explicit Recorder (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics&) override {}

    bool invalidateAll() override
    {
        pending.add (owner.getLocalBounds());
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        pending.add (area);
        return true;
    }

    void releaseResources() override {}

    juce::RectangleList<int> pending;

private:
    juce::Component& owner;
};

WindowFrames::WindowFrames (juce::Component& topLevel)
    : component (topLevel),
      recorder (new Recorder (topLevel)),
      image (juce::Image::ARGB, juce::jmax (1, topLevel.getWidth()), juce::jmax (1, topLevel.getHeight()), true)
{
    component.setCachedComponentImage (recorder);
    component.setVisible (true);
}

WindowFrames::~WindowFrames()
{
    component.setCachedComponentImage (nullptr);
}

void WindowFrames::paintAll()
{
    recorder->pending.clear();
    paint (juce::RectangleList<int> (component.getLocalBounds()));
}

juce::RectangleList<int> WindowFrames::paintPending()
{
    auto area = recorder->pending;
    recorder->pending.clear();
    area.clipTo (component.getLocalBounds());
    paint (area);
    return area;
}

// As JUCE's Linux window does it: clear the areas, then paint the component clipped to them.
void WindowFrames::paint (const juce::RectangleList<int>& area)
{
    if (area.isEmpty())
        return;

    for (const auto& r : area)
        image.clear (r);

    auto context = component.getLookAndFeel().createGraphicsContext (image, {}, area);
    juce::Graphics g (*context);
    component.paintEntireComponent (g, true);
}

} // namespace snapshot
