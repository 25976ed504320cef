#pragma once

#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>

namespace pig
{

// Linear trapezoidal (topology-preserving) state-variable filter, used for its band-pass output.
// Multiplying the band-pass by k gives unit gain at the centre frequency.
struct Svf
{
    // Resonances are held between these: below 10 Hz there is nothing to hear.
    static constexpr float lowestResonance = 10.0f;

    float s1 = 0.0f, s2 = 0.0f;               // integrator states
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;    // coefficients
    float k = 1.0f;                           // damping = 1/Q

    // Keeps the states, so a resonator can be retuned while it rings.
    void set (float frequency, float newK, float sampleRate) noexcept
    {
        frequency = frequency < lowestResonance ? lowestResonance : std::min (frequency, highestCyclesPerSample * sampleRate);
        const float g = ::tanf (pi * frequency / sampleRate);
        a1 = 1.0f / (1.0f + g * (g + newK));
        a2 = g * a1;
        a3 = g * a2;
        k = newK;
    }

    float bandpass (float x) noexcept
    {
        const float d = x - s2;
        const float b = a1 * s1 + a2 * d;
        const float l = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * b - s1;
        s2 = 2.0f * l - s2;
        return b;
    }
};

} // namespace pig
