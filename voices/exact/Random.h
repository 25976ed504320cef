#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pig
{

// Marsaglia's xorshift32 (13, 17, 5); one draw advances the state once and yields -1..1.
inline float draw (uint32_t& state) noexcept
{
    uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return static_cast<float> (x) * 4.656612873077392578125e-10f - 1.0f; // x * 2^-31 - 1
}

// Seconds until the next breath: about 3 s at breath 0 down to 0.3 s at breath 1, +-12 % random.
inline float breathInterval (float breath, uint32_t& state) noexcept
{
    return 3.0f * ::powf (0.1f, breath) * (1.0f + 0.12f * draw (state));
}

// Below this "breath" value the tone is held without breaths.
constexpr float minimumBreath = 0.02f;

// The synthetic pig's breathing at a control update, phraseTime already advanced: a breath starts a
// new call with its own glide and vowel; breathing switched on mid-note waits at least 50 ms.
inline void scheduleCallBreath (float& phraseTime, float& nextBreath, bool releasing, float breath,
                                uint32_t& rng) noexcept
{
    if (nextBreath > 0.0f && phraseTime >= nextBreath && ! releasing)
    {
        phraseTime = 0.0f;
        nextBreath = breath >= minimumBreath ? breathInterval (breath, rng) : 0.0f;
    }
    else if (breath < minimumBreath)
    {
        nextBreath = 0.0f;
    }
    else if (nextBreath <= 0.0f)
    {
        nextBreath = std::max (breathInterval (breath, rng), phraseTime + 0.05f);
    }
}

// The recorded pig's breathing at a control update, phraseTime already advanced. Returns true when a
// breath was taken, after which the pig calls again from the start of its recording.
inline bool scheduleRecordingBreath (float& phraseTime, float& nextBreath, bool releasing, float breath,
                                     uint32_t& rng) noexcept
{
    if (breath < minimumBreath)
    {
        nextBreath = 0.0f;
    }
    else if (nextBreath <= 0.0f)
    {
        nextBreath = std::max (breathInterval (breath, rng), phraseTime + 0.05f);
    }
    else if (phraseTime >= nextBreath && ! releasing)
    {
        phraseTime = 0.0f;
        nextBreath = breathInterval (breath, rng);
        return true;
    }
    return false;
}

} // namespace pig
