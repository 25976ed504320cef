#pragma once

#include "voices/exact/Random.h"
#include "voices/exact/VoiceData.h"

#include <cmath>
#include <memory>
#include <vector>

namespace pig::bench
{

// Stand-ins for the embedded recordings with their lengths, rates and pitches: a buzzy 105 Hz grunt
// with breath noise, and a 1980 Hz squeal with vibrato and two overtones.
struct Recording
{
    std::vector<float> samples;
    pig::SampleRegion region;
};

inline std::unique_ptr<Recording> gruntLike()
{
    auto recording = std::make_unique<Recording>();
    const int32_t length = 12755;
    const float rate = 48000.0f;
    recording->samples.resize (static_cast<size_t> (length));
    uint32_t rng = 99u;
    for (int32_t i = 0; i < length; ++i)
    {
        const float t = static_cast<float> (i) / rate;
        const float phase = std::fmod (105.0f * t, 1.0f);
        const float pulse = std::exp (-8.0f * phase) - 0.12f;
        recording->samples[static_cast<size_t> (i)] = 0.7f * pulse + 0.08f * pig::draw (rng);
    }
    // The grunt region's loop points of the built-in recording; the oink loops the last two periods.
    recording->region = { recording->samples.data(), length, rate, 105.0f, 0.0845f, 0.123583f };
    return recording;
}

inline std::unique_ptr<Recording> squealLike()
{
    auto recording = std::make_unique<Recording>();
    const int32_t length = 18309;
    const float rate = 11025.0f;
    recording->samples.resize (static_cast<size_t> (length));
    double phase = 0.0;
    for (int32_t i = 0; i < length; ++i)
    {
        const double t = static_cast<double> (i) / rate;
        phase += (1980.0 * (1.0 + 0.02 * std::sin (2.0 * M_PI * 6.0 * t))) / rate;
        const double angle = 2.0 * M_PI * phase;
        recording->samples[static_cast<size_t> (i)] =
            static_cast<float> (0.6 * std::sin (angle) + 0.2 * std::sin (2.0 * angle) + 0.1 * std::sin (3.0 * angle));
    }
    recording->region = { recording->samples.data(), length, rate, 1980.0f, 0.371156f, 1.268844f };
    return recording;
}

// The oink: the grunt's recording with the built-in oink region's loop.
inline SampleRegion oinkOf (const Recording& grunt)
{
    SampleRegion region = grunt.region;
    region.loopStart = 0.104563f;
    return region;
}

} // namespace pig::bench
