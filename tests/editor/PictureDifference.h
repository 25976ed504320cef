#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace editor_testing
{

// How far two pictures of the same size lie apart, colour channels only.
struct PictureDifference
{
    double meanPerChannel = 0.0;     // 0..255
    double shareOfStrayPixels = 0.0; // pixels off by more than a font hinting's wobble (64)
    double shareOfPixelsOff = 0.0;   // pixels off by more than rounding (3)
    int largest = 0;                 // the largest difference of one channel, 0..255
};

inline PictureDifference compare (const juce::Image& a, const juce::Image& b)
{
    PictureDifference d;
    double total = 0.0;
    int stray = 0, off = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const auto dr = std::abs ((int) p.getRed() - (int) q.getRed());
            const auto dg = std::abs ((int) p.getGreen() - (int) q.getGreen());
            const auto db = std::abs ((int) p.getBlue() - (int) q.getBlue());
            const auto most = juce::jmax (dr, dg, db);
            total += dr + dg + db;
            stray += most > 64 ? 1 : 0;
            off += most > 3 ? 1 : 0;
            d.largest = juce::jmax (d.largest, most);
        }

    const auto pixels = (double) a.getWidth() * a.getHeight();
    d.meanPerChannel = total / (3.0 * pixels);
    d.shareOfStrayPixels = stray / pixels;
    d.shareOfPixelsOff = off / pixels;
    return d;
}

} // namespace editor_testing
