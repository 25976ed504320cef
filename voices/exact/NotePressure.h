#pragma once

#include "voices/exact/VoiceStages.h"

#include <algorithm>

// How a held note's own pressure (channel pressure on an MPE member channel) shapes its loudness:
// the pig's output times a gain that follows the pressure in a straight line, the note's full
// loudness at full pressure and silence at none. The gain glides to each new pressure with a 10 ms
// time constant, so the pressure's 7-bit steps never reach the sound as zipper noise. A note that
// has not been pressed keeps the gain at exactly 1, and with it every sample it would play without.
// The synthesiser voice and the voice bank step it alike.
namespace pig
{

constexpr float pressureSmoothingTime = 0.01f; // seconds

inline float pressureGainFor (int pressure) noexcept
{
    return static_cast<float> (std::clamp (pressure, 0, 127)) / 127.0f;
}

inline float pressureCoefficientFor (float sampleRate) noexcept
{
    return smoothingCoefficient (pressureSmoothingTime, sampleRate);
}

struct NotePressure
{
    float gain = 1.0f;
    float target = 1.0f;

    bool isShaping() const noexcept { return gain != 1.0f || target != 1.0f; }

    // The gain for the next sample.
    float next (float coefficient) noexcept
    {
        gain += (target - gain) * coefficient;
        return gain;
    }
};

} // namespace pig
