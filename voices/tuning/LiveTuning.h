#pragma once

#include "voices/tuning/KeyTuning.h"
#include "voices/tuning/LatestValue.h"
#include "voices/tuning/TuningStandard.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace pig
{

// The tuning the voices play, kept on the audio thread: the table every note looks its key up in,
// replaced by the tables other threads hand over and retuned key by key by MIDI Tuning Standard
// messages as they arrive. Which keys MIDI retuned, and to what, is mirrored for other threads,
// so that a saved state keeps what sounds. Nothing here allocates or waits on the audio thread.
class LiveTuning
{
public:
    // A table with the keys MIDI retuned on top of it (NaN: not retuned).
    struct HandOver
    {
        KeyTuning keys;
        float retunedByMidi[KeyTuning::numKeys];
    };

    LiveTuning() noexcept;

    // Any thread but the audio thread: from the next block on, this is the tuning.
    void handOver (const HandOver& tuning) noexcept;
    // The pitch MIDI retuned a key to, or NaN. Any thread.
    float retunedByMidi (int32_t key) const noexcept;

    // Audio thread, at the start of a block: takes a table handed over since the last block.
    void beginBlock() noexcept;
    const KeyTuning& keys() const noexcept { return table; }

    // Audio thread. A tuning message stands among the block's short events as a four-byte cue (a
    // SysEx that no sender uses: F0 7D n F7), which juce::MidiMessage holds without allocating; the
    // message itself is read where the cue is played, in its place among the notes. The bytes must
    // stay where they are until the block is rendered. False for anything but a tuning message.
    static constexpr int32_t cueSize = 4;
    bool cue (const uint8_t* data, int32_t size, uint8_t (&cueBytes)[cueSize]) noexcept;

    // Audio thread: a cue of this block, or a whole tuning message, applied to the table. False,
    // changing nothing, for anything else.
    bool retune (const uint8_t* data, int32_t size, mts::Retuning& applied) noexcept;

private:
    KeyTuning table;
    LatestValue<HandOver> pending;
    std::array<std::atomic<float>, KeyTuning::numKeys> mirror;

    static constexpr int32_t mostCuesPerBlock = 128;
    std::array<const uint8_t*, mostCuesPerBlock> cuedData {};
    std::array<int32_t, mostCuesPerBlock> cuedSize {};
    int32_t numCues = 0;
};

} // namespace pig
