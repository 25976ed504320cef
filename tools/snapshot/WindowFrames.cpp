#include "tools/snapshot/WindowFrames.h"

#include <cstring>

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

// As JUCE's Linux window does it: an image as large as the area's bounds (kept while it is large
// enough), the area cleared and painted in it, then copied to the screen, here into the picture.
void WindowFrames::paint (const juce::RectangleList<int>& area)
{
    const auto bounds = area.getBounds();
    if (bounds.isEmpty())
        return;

    if (scratch.getWidth() < bounds.getWidth() || scratch.getHeight() < bounds.getHeight())
        scratch = juce::Image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);

    auto local = area;
    local.offsetAll (-bounds.getX(), -bounds.getY());
    for (const auto& r : local)
        scratch.clear (r);

    {
        auto context = component.getLookAndFeel().createGraphicsContext (scratch, -bounds.getPosition(), local);
        juce::Graphics g (*context);
        component.paintEntireComponent (g, true);
    }

    const juce::Image::BitmapData from (scratch, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to (image, juce::Image::BitmapData::writeOnly);
    for (const auto& r : area)
        for (int y = r.getY(); y < r.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX() - bounds.getX(), y - bounds.getY()),
                         (size_t) r.getWidth() * (size_t) to.pixelStride);
}

} // namespace snapshot
