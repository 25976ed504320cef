#pragma once

#include <cstdint>

// When the stall may stop computing. Once nothing has gone into it for three seconds (its tail then
// lies far below -120 dBFS), its output has stayed below -120 dBFS for a block and its levels have
// not moved for 100 ms, its memory is cleared and it sleeps: a silent block then costs next to
// nothing. Sound going in, or a move of its levels, wakes it; it wakes empty and settled, as the
// full computation would be by then, up to that rung-out tail.
class StallSleep
{
public:
    void prepare (double sampleRate) noexcept
    {
        quietNeeded = static_cast<int64_t> (3.0 * sampleRate);
        settleNeeded = static_cast<int64_t> (0.1 * sampleRate);
        quietFor = 0;
        sinceRetune = 0;
        asleep = false;
    }

    // The stall's levels were just set anew: let it run until they have settled.
    void retuned() noexcept
    {
        sinceRetune = 0;
        asleep = false;
    }

    // Before a block: whether anything goes into the stall in it.
    void hear (bool silentBlock, int numSamples) noexcept
    {
        sinceRetune += numSamples;
        if (silentBlock)
        {
            quietFor += numSamples;
            return;
        }
        quietFor = 0;
        asleep = false;
    }

    // After a silent block the stall computed: true when it falls asleep now, and its memory is to
    // be cleared.
    bool fallsAsleep (float outputPeak) noexcept
    {
        if (asleep || quietFor < quietNeeded || sinceRetune < settleNeeded || ! (outputPeak < 1.0e-6f))
            return false;
        asleep = true;
        return true;
    }

    bool isAsleep() const noexcept { return asleep; }

private:
    int64_t quietNeeded = 0, settleNeeded = 0;
    int64_t quietFor = 0, sinceRetune = 0;
    bool asleep = false;
};
