#pragma once

#include <cmath>
#include <vector>

// The frequency of the strongest partial between two frequencies in a stretch of sound, to a small
// fraction of a cent: the stretch under a Blackman-Harris window (side lobes 92 dB down), its
// spectrum taken at any frequency by the Goertzel recurrence, searched on a grid and then narrowed
// by golden section. The stretch should hold at least two seconds, so that a vibrato's side bands
// stay outside the window's main lobe and pull the peak neither way.
namespace testing_support
{

// Goertzel: the power of one frequency.
inline double powerAt (const std::vector<double>& windowed, double frequency, double sampleRate)
{
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const double coefficient = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (const double x : windowed)
    {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

inline double peakFrequency (const float* samples, int count, double sampleRate, double low, double high)
{
    std::vector<double> windowed (static_cast<size_t> (count));
    for (int i = 0; i < count; ++i)
    {
        const double phase = 2.0 * M_PI * i / (count - 1);
        const double window = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        windowed[static_cast<size_t> (i)] = samples[i] * window;
    }

    // A grid of a tenth of the window's main lobe, then the best cell's neighbours by golden section.
    const double cell = sampleRate / count * 0.4;
    double best = low, bestMagnitude = -1.0;
    for (double f = low; f <= high; f += cell)
        if (const double m = powerAt (windowed, f, sampleRate); m > bestMagnitude)
        {
            best = f;
            bestMagnitude = m;
        }

    double a = best - cell, b = best + cell;
    const double ratio = (std::sqrt (5.0) - 1.0) / 2.0;
    while (b - a > 1e-5)
    {
        const double c = b - ratio * (b - a), d = a + ratio * (b - a);
        if (powerAt (windowed, c, sampleRate) > powerAt (windowed, d, sampleRate))
            b = d;
        else
            a = c;
    }
    return (a + b) / 2.0;
}

inline double centsBetween (double frequency, double reference)
{
    return 1200.0 * std::log2 (frequency / reference);
}

inline double frequencyOfPitch (double pitch)
{
    return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0);
}

} // namespace testing_support
