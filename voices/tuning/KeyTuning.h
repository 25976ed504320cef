#pragma once

#include <cstdint>

namespace pig
{

// What every key plays: its pitch in semitones on the MIDI scale (69 is 440 Hz, each semitone an
// equal-tempered step, fractions in between), or nothing at all. In equal temperament a key's pitch
// is its own number, exactly.
struct KeyTuning
{
    static constexpr int32_t numKeys = 128;

    float pitch[numKeys];
    bool sounds[numKeys];

    static KeyTuning equalTemperament() noexcept
    {
        KeyTuning tuning {};
        for (int32_t key = 0; key < numKeys; ++key)
        {
            tuning.pitch[key] = static_cast<float> (key);
            tuning.sounds[key] = true;
        }
        return tuning;
    }

    static bool isKey (int32_t key) noexcept { return key >= 0 && key < numKeys; }

    // A number outside the keyboard keeps its equal-tempered pitch and sounds.
    float pitchOf (int32_t key) const noexcept { return isKey (key) ? pitch[key] : static_cast<float> (key); }
    bool soundsAt (int32_t key) const noexcept { return ! isKey (key) || sounds[key]; }
};

// The lowest and highest pitch a key may be tuned to: the reach of the MIDI Tuning Standard, from
// key 0 in equal temperament (8.18 Hz) to just below key 128 (13.29 kHz). The voices are made for
// this range; a scale that puts a key beyond it leaves that key silent.
constexpr double lowestKeyPitch = 0.0;
constexpr double highestKeyPitch = 128.0 - 1.0 / 16384.0;

} // namespace pig
