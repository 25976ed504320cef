#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// MIDI Tuning Standard messages as a sender writes them, from F0 to F7 (plain C++, no JUCE).
namespace testing_support
{
using SysExBytes = std::vector<uint8_t>;

// A pitch as the standard writes it: the semitone, then 14 bits of fraction.
inline void appendPitch (SysExBytes& bytes, double pitch)
{
    const auto units = static_cast<int> (std::lround (pitch * 16384.0));
    bytes.push_back (static_cast<uint8_t> (units >> 14));
    bytes.push_back (static_cast<uint8_t> ((units >> 7) & 0x7f));
    bytes.push_back (static_cast<uint8_t> (units & 0x7f));
}

// Every key's pitch (a negative one: "no change"), with the checksum senders write.
template <typename PitchOf>
SysExBytes bulkTuningDump (PitchOf pitchOf, bool withBank = false)
{
    SysExBytes bytes { 0xf0, 0x7e, 0x7f, 0x08, static_cast<uint8_t> (withBank ? 0x04 : 0x01) };
    if (withBank)
        bytes.push_back (0x02);
    bytes.push_back (0x05); // program
    for (const char c : std::string ("Schweinestimmung"))
        bytes.push_back (static_cast<uint8_t> (c));
    for (int key = 0; key < 128; ++key)
    {
        if (pitchOf (key) < 0.0)
            bytes.insert (bytes.end(), { 0x7f, 0x7f, 0x7f });
        else
            appendPitch (bytes, pitchOf (key));
    }
    uint8_t checksum = 0;
    for (size_t i = 1; i < bytes.size(); ++i)
        checksum ^= bytes[i];
    bytes.push_back (checksum & 0x7f);
    bytes.push_back (0xf7);
    return bytes;
}

inline SysExBytes singleNoteTuningChange (bool realTime, std::initializer_list<std::pair<int, double>> changes, bool withBank = false)
{
    SysExBytes bytes { 0xf0, static_cast<uint8_t> (realTime ? 0x7f : 0x7e), 0x10, 0x08, static_cast<uint8_t> (withBank ? 0x07 : 0x02) };
    if (withBank)
        bytes.push_back (0x01);
    bytes.push_back (0x00);
    bytes.push_back (static_cast<uint8_t> (changes.size()));
    for (const auto& [key, pitch] : changes)
    {
        bytes.push_back (static_cast<uint8_t> (key));
        appendPitch (bytes, pitch);
    }
    bytes.push_back (0xf7);
    return bytes;
}
} // namespace testing_support
