#pragma once

#include <cstdint>

// The MIDI Tuning Standard's messages that retune keys: the bulk tuning dump (with or without a
// bank), and the single-note tuning change (with or without a bank) in its real-time and
// non-real-time forms. The instrument holds one tuning, so device, bank and program numbers are not
// looked at, nor is the dump's checksum (senders disagree on what it covers).
namespace pig::mts
{

// What one message retunes: keys and their new pitches (semitones on the MIDI scale, 1/16384 of a
// semitone apart), and whether sounding notes follow at once (the real-time forms) or only notes
// struck from now on.
struct Retuning
{
    bool realTime = false;
    int32_t count = 0;
    uint8_t key[128] {};
    float pitch[128] {};
};

// Whether these bytes (from F0, the closing F7 optional) are one of the messages above; a cheap
// look at the header, without checking the rest.
bool looksLikeRetuning (const uint8_t* data, int32_t size) noexcept;

// Reads a message in full: false, with the retuning untouched, for anything malformed or another
// message. Keys marked "no change" (7F 7F 7F) are left out. Allocates nothing.
bool read (const uint8_t* data, int32_t size, Retuning& retuning) noexcept;

} // namespace pig::mts
