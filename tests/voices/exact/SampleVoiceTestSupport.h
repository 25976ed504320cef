/*
 * Builds the inputs for the recorded voice's tests and measures what comes out. A test makes
 * samples, describes them with a region, starts a voice with a set of controls and renders it; the
 * level and frequency helpers then judge the rendered samples. Rendering advances the voice, so
 * the order of calls matters.
 */
#pragma once

#include "tests/support/PeakFrequency.h"
#include "voices/exact/SampleVoice.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace pigtest
{

constexpr float outputRate = 48000.0f;

inline std::vector<float> sine (float frequency, float rate, int32_t length, float amplitude = 0.8f)
{
    // The phase comes from the index in double precision, so no rounding error builds up over a
    // long tone.
    std::vector<float> samples (static_cast<size_t> (length));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (2.0 * M_PI * frequency * static_cast<double> (i) / rate));
    return samples;
}

// The region borrows the vector's storage: the vector must neither die nor reallocate while the
// region is in use. Loop points are in seconds of the recording, not in samples.
inline pig::SampleRegion regionOf (const std::vector<float>& samples, float rate, float baseFrequency,
                                   float loopStart, float loopEnd)
{
    pig::SampleRegion region;
    region.data = samples.data();
    region.length = static_cast<int32_t> (samples.size());
    region.sampleRate = rate;
    region.baseFrequency = baseFrequency;
    region.loopStart = loopStart;
    region.loopEnd = loopEnd;
    return region;
}

// A held tone: no breaths, so nothing but the recording and the key shape the sound.
inline pig::Controls heldControls (float tune)
{
    pig::Controls controls;
    controls.breath = 0.0f;
    controls.tune = tune;
    return controls;
}

// The voice carries a 64 KiB delay line, so it lives on the heap as it does in the instrument.
inline std::unique_ptr<pig::SampleVoice> startedVoice (const pig::Controls& controls, const pig::SampleRegion& region,
                                                       int32_t note, float pitchBend = 0.0f, float modWheel = 0.0f,
                                                       uint32_t seed = 12345u)
{
    auto voice = std::make_unique<pig::SampleVoice>();
    voice->start (controls, modWheel, &region, note, 0.8f, pitchBend, outputRate, seed);
    return voice;
}

// Carries on from where the voice stands, so a second call returns the stretch after the first.
inline std::vector<float> render (pig::SampleVoice& voice, size_t count)
{
    std::vector<float> out (count);
    for (auto& sample : out)
        sample = voice.nextSample();
    return out;
}

// Covers from up to but not including to; an empty range would divide by zero.
inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    return std::sqrt (sum / static_cast<double> (to - from));
}

// A Hann-windowed stretch, so a strong neighbour does not leak into the frequency asked for.
inline std::vector<double> windowed (const std::vector<float>& x, size_t from, size_t count)
{
    // The caller must see to it that from + count does not exceed the size of x.
    std::vector<double> w (count);
    for (size_t i = 0; i < count; ++i)
        w[i] = (0.5 - 0.5 * std::cos (2.0 * M_PI * static_cast<double> (i) / static_cast<double> (count)))
             * static_cast<double> (x[from + i]);
    return w;
}

using testing_support::powerAt;

inline double strongestFrequency (const std::vector<double>& x, double low, double high, double rate)
{
    // Any power beats -1, so the scan always has a result; on silence that is low itself. Equal
    // powers keep the lower frequency.
    double best = low, bestPower = -1.0;
    for (double f = low; f <= high; f += 0.25)
    {
        const double p = powerAt (x, f, rate);
        if (p > bestPower)
        {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

// Takes fractions of a key, so a bend is simply added: key 57 bent by -1.5 is pitch 55.5.
inline double noteFrequency (double pitch) { return testing_support::frequencyOfPitch (pitch); }

} // namespace pigtest
