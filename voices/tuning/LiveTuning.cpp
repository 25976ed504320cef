/*
 * Keeps the pitch table that the audio thread plays from, and a mirror of atomics that other
 * threads read. handOver leaves a new table in a one-slot mailbox, and beginBlock takes it. Within
 * a block, cue remembers where a message's bytes lie, and retune follows the cue back to them.
 * beginBlock must run first in a block, since it also drops the previous block's cues.
 */
#include "voices/tuning/LiveTuning.h"

#include <limits>

namespace pig
{
namespace
{
constexpr float notRetuned = std::numeric_limits<float>::quiet_NaN();
constexpr uint8_t cueMark = 0x7d; // the manufacturer ID kept for non-commercial use

bool isCue (const uint8_t* data, int32_t size) noexcept
{
    return size == LiveTuning::cueSize && data[0] == 0xf0 && data[1] == cueMark && data[3] == 0xf7;
}
} // namespace

LiveTuning::LiveTuning() noexcept
    : table (KeyTuning::equalTemperament())
{
    for (auto& key : mirror)
        key.store (notRetuned, std::memory_order_relaxed);
}

// The mirror is written before the audio thread takes the table, so retunedByMidi answers with the
// new values at once.
void LiveTuning::handOver (const HandOver& tuning) noexcept
{
    for (int32_t key = 0; key < KeyTuning::numKeys; ++key)
        mirror[static_cast<size_t> (key)].store (tuning.retunedByMidi[key], std::memory_order_relaxed);
    pending.leave (tuning);
}

float LiveTuning::retunedByMidi (int32_t key) const noexcept
{
    return KeyTuning::isKey (key) ? mirror[static_cast<size_t> (key)].load (std::memory_order_relaxed) : notRetuned;
}

void LiveTuning::beginBlock() noexcept
{
    numCues = 0;

    HandOver tuning;
    if (! pending.take (tuning))
        return;

    // The mirror is written again because a retune between handOver and this take may have changed
    // it for the old table.
    table = tuning.keys;
    for (int32_t key = 0; key < KeyTuning::numKeys; ++key)
        mirror[static_cast<size_t> (key)].store (tuning.retunedByMidi[key], std::memory_order_relaxed);
}

bool LiveTuning::cue (const uint8_t* data, int32_t size, uint8_t (&cueBytes)[cueSize]) noexcept
{
    if (numCues >= mostCuesPerBlock || ! mts::looksLikeRetuning (data, size))
        return false;

    cuedData[static_cast<size_t> (numCues)] = data;
    cuedSize[static_cast<size_t> (numCues)] = size;
    cueBytes[0] = 0xf0;
    cueBytes[1] = cueMark;
    // The index stays below mostCuesPerBlock, so it fits a SysEx data byte (at most 7F); a block's
    // third cue reads F0 7D 02 F7.
    cueBytes[2] = static_cast<uint8_t> (numCues++);
    cueBytes[3] = 0xf7;
    return true;
}

bool LiveTuning::retune (const uint8_t* data, int32_t size, mts::Retuning& applied) noexcept
{
    if (data == nullptr)
        return false;

    if (isCue (data, size))
    {
        const int32_t index = data[2];
        if (index >= numCues)
            return false;
        data = cuedData[static_cast<size_t> (index)];
        size = cuedSize[static_cast<size_t> (index)];
    }

    if (! mts::read (data, size, applied))
        return false;

    // Keys are data bytes below 80 hex, as mts::read checks. A key named twice keeps its last
    // pitch, and one the mapping left silent now sounds.
    for (int32_t i = 0; i < applied.count; ++i)
    {
        const auto key = applied.key[i];
        table.pitch[key] = applied.pitch[i];
        table.sounds[key] = true;
        mirror[key].store (applied.pitch[i], std::memory_order_relaxed);
    }
    return true;
}

} // namespace pig
