#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// A note's pitch measured from rendered audio, to a small fraction of a cent.
namespace testing_support
{
inline constexpr double pi = 3.14159265358979323846;

// The mean frequency of one harmonic from `from` for `seconds`, and how strong it is: the signal
// shifted down by the harmonic's expected frequency and smoothed over periods of the fundamental
// (which takes out every other harmonic), then its phase followed sample by sample.
struct Harmonic
{
    double frequency, strength;
};

inline Harmonic measureHarmonic (const std::vector<float>& x, double rate, double fundamental, int number, double from, double seconds)
{
    const double expected = fundamental * number;
    const auto period = static_cast<size_t> (std::max (1.0, std::round (rate / fundamental)));
    // The smoothing reaches three periods back from the first sample measured.
    const auto start = static_cast<size_t> (from * rate) - 3 * period;
    const auto n = std::min (x.size(), static_cast<size_t> ((from + seconds) * rate) + 1) - start;
    std::vector<std::complex<double>> z (n);
    const double step = 2.0 * pi * expected / rate;
    for (size_t i = 0; i < n; ++i)
        z[i] = static_cast<double> (x[start + i]) * std::polar (1.0, -step * static_cast<double> (i));

    for (int pass = 0; pass < 3; ++pass)
    {
        std::vector<std::complex<double>> smoothed (n);
        std::complex<double> sum;
        for (size_t i = 0; i < n; ++i)
        {
            sum += z[i];
            if (i >= period)
                sum -= z[i - period];
            smoothed[i] = sum / static_cast<double> (period);
        }
        z.swap (smoothed);
    }

    const auto first = 3 * period;
    const auto last = n - 1;
    double phase = 0.0, strength = 0.0;
    for (size_t i = first + 1; i <= last; ++i)
    {
        phase += std::arg (z[i] * std::conj (z[i - 1]));
        strength += std::abs (z[i]);
    }
    return { expected + phase / (2.0 * pi * static_cast<double> (last - first) / rate), strength };
}

// The pitch as the strongest of the first four harmonics shows it: a formant or the snout's
// anti-resonance may take the fundamental nearly out of a call.
inline double measuredFrequency (const std::vector<float>& x, double rate, double expected, double from, double seconds)
{
    Harmonic strongest { 0.0, -1.0 };
    int strongestNumber = 1;
    for (int number = 1; number <= 4 && expected * number < 0.4 * rate; ++number)
        if (const auto harmonic = measureHarmonic (x, rate, expected, number, from, seconds); harmonic.strength > strongest.strength)
        {
            strongest = harmonic;
            strongestNumber = number;
        }
    return strongest.frequency / strongestNumber;
}

} // namespace testing_support
