#pragma once

#include "voices/exact/Voice.h"

#include <cmath>
#include <vector>

namespace pig::test
{

inline Controls controlsFor (int32_t call, float breath = 0.0f)
{
    Controls controls;
    controls.call = call;
    controls.breath = breath;
    return controls;
}

inline std::vector<float> render (Voice& voice, int numSamples)
{
    std::vector<float> out (static_cast<size_t> (numSamples));
    for (auto& sample : out)
        sample = voice.nextSample();
    return out;
}

inline int samplesIn (double seconds, float sampleRate)
{
    return static_cast<int> (seconds * sampleRate);
}

// Pitch of oscillator 1's target in semitones on the MIDI scale, detune removed.
inline double pitchOfTarget (const Voice& voice)
{
    const double detune = (voice.callType == 3 ? 0.0045 : 0.003) * voice.controls.rough;
    const double f0 = voice.incTarget[0] * static_cast<double> (voice.sampleRate) / (1.0 + detune);
    return 69.0 + 12.0 * std::log2 (f0 / 440.0);
}

// Centre frequency a resonator was tuned to, recovered from its coefficients (g = a2 / a1).
inline double centreOf (const Svf& svf, float sampleRate)
{
    return std::atan (static_cast<double> (svf.a2) / svf.a1) * sampleRate / M_PI;
}

inline double rms (const std::vector<float>& x, size_t begin, size_t end)
{
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return end > begin ? std::sqrt (sum / static_cast<double> (end - begin)) : 0.0;
}

} // namespace pig::test
