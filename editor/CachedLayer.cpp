#include "editor/CachedLayer.h"

#include <cmath>

namespace
{
using SoftwareContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<juce::RenderingHelpers::SoftwareRendererSavedState>;

// JUCE 7's graphics context tells its physical scale but not where the user's origin falls between
// device pixels. The software renderer keeps its whole transform in a protected member, which a
// pointer to member formed in a derived class may read.
struct SoftwareContextTransform : SoftwareContext
{
    static juce::AffineTransform of (SoftwareContext& context)
    {
        return (context.*(&SoftwareContextTransform::stack))->transform.getTransform();
    }
};
} // namespace

CachedLayer::Grid CachedLayer::gridOf (juce::Graphics& g)
{
    Grid result;
    auto* software = dynamic_cast<SoftwareContext*> (&g.getInternalContext());
    if (software == nullptr)
        return result;

    const auto t = SoftwareContextTransform::of (*software);
    const auto scale = t.mat00;
    // Copying pixels keeps the picture only where the device scales both ways alike and turns nothing.
    const auto tolerance = 1.0e-6f * scale;
    if (scale <= 0.0f || std::abs (t.mat01) > tolerance || std::abs (t.mat10) > tolerance
        || std::abs (t.mat11 - scale) > tolerance)
        return result;

    result.scale = scale;
    result.offset = { t.mat02 - std::floor (t.mat02), t.mat12 - std::floor (t.mat12) };
    result.valid = true;
    return result;
}

bool CachedLayer::canDraw (juce::Graphics& g)
{
    return gridOf (g).valid;
}

void CachedLayer::draw (juce::Graphics& g, juce::Rectangle<float> area, const Painter& paintPart, bool opaque)
{
    const auto now = gridOf (g);

    if (! now.valid)
    {
        paintPart (g);
        return;
    }

    const auto s = now.scale;
    const auto onGrid = (area * s + now.offset).getSmallestIntegerContainer();

    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (1)))
        return;

    if (image.isNull() || now.scale != grid.scale || now.offset != grid.offset || area != paintedArea)
    {
        grid = now;
        paintedArea = area;
        pixels = onGrid;
        image = juce::Image (opaque ? juce::Image::RGB : juce::Image::ARGB, juce::jmax (1, pixels.getWidth()),
                             juce::jmax (1, pixels.getHeight()), true);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (s).translated (now.offset.x - (float) pixels.getX(),
                                                                      now.offset.y - (float) pixels.getY()));
        paintPart (ig);
    }

    // JUCE prepares a copy line by line over the whole image it is given: only the part inside the
    // clip's bounds is given.
    const auto clip = ((g.getClipBounds().toFloat() * s + now.offset).getSmallestIntegerContainer() - pixels.getPosition())
                          .getIntersection (image.getBounds());
    if (clip.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.setColour (juce::Colours::black);
    // Whole device pixels apart: JUCE copies without resampling.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image.getClippedImage (clip),
                            juce::AffineTransform::translation ((float) (pixels.getX() + clip.getX()) - now.offset.x,
                                                                (float) (pixels.getY() + clip.getY()) - now.offset.y)
                                .scaled (1.0f / s));
}
