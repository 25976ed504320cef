// The stall's room combs, compiled once per SIMD target; the best proven one the processor runs is
// chosen at run time.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/stall/RoomCombs.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "engine/stall/RoomCombs.h"
#include "voices/simd/ProvenTargets.h"
#include "voices/simd/Transpose-inl.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

constexpr int32_t numCombs = 8;

// One comb line's next n samples as a row, wrapping round the end of the line where it must.
template <class D>
HWY_INLINE hn::Vec<D> loadRow (D d, const RoomCombs& side, int32_t comb)
{
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    const float* line = side.memory + side.start[comb];
    const int32_t at = side.index[comb];
    if (at + n <= side.size[comb])
        return hn::LoadU (d, line + at);
    alignas (64) float wrapped[numCombs];
    for (int32_t i = 0; i < n; ++i)
        wrapped[i] = line[(at + i) % side.size[comb]];
    return hn::Load (d, wrapped);
}

// The row written back where loadRow read it, and the comb moved on by n samples.
template <class D>
HWY_INLINE void storeRow (D d, hn::Vec<D> row, const RoomCombs& side, int32_t comb)
{
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    float* line = side.memory + side.start[comb];
    const int32_t at = side.index[comb];
    if (at + n <= side.size[comb])
    {
        hn::StoreU (row, d, line + at);
    }
    else
    {
        alignas (64) float wrapped[numCombs];
        hn::Store (row, d, wrapped);
        for (int32_t i = 0; i < n; ++i)
            line[(at + i) % side.size[comb]] = wrapped[i];
    }
    int32_t next = at + n;
    while (next >= side.size[comb])
        next -= side.size[comb];
    side.index[comb] = next;
}

// One sample of a comb's damping loop, in the lanes of n combs: reads output, returns what the line
// takes in.
template <class D>
HWY_INLINE hn::Vec<D> dampedComb (D d, hn::Vec<D> output, hn::Vec<D>& memoryOfComb, float damp, float input, float feedback)
{
    const auto guard = hn::Set (d, 0.1f);
    const auto dampK = hn::Set (d, damp);
    memoryOfComb = hn::Add (hn::Mul (output, hn::Sub (hn::Set (d, 1.0f), dampK)), hn::Mul (memoryOfComb, dampK));
    memoryOfComb = hn::Sub (hn::Add (memoryOfComb, guard), guard);
    const auto written = hn::Add (hn::Set (d, input), hn::Mul (memoryOfComb, hn::Set (d, feedback)));
    return hn::Sub (hn::Add (written, guard), guard);
}

// Every comb of every side in lanes, one sample at a time; for what is left over after the blocks.
template <class D>
HWY_INLINE void combsSampleBySample (D d, const RoomCombs* sides, int32_t numSides, int32_t from, const float* input,
                                     const float* damp, const float* feedback, int32_t numSamples)
{
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));

    for (int32_t s = 0; s < numSides; ++s)
    {
        const RoomCombs& side = sides[s];
        for (int32_t group = 0; group < numCombs; group += n)
        {
            const auto begin = hn::LoadU (di, side.start + group);
            const auto length = hn::LoadU (di, side.size + group);
            auto at = hn::LoadU (di, side.index + group);
            auto memoryOfComb = hn::LoadU (d, side.last + group);

            for (int32_t k = from; k < numSamples; ++k)
            {
                const auto where = hn::Add (begin, at);
                const auto output = hn::GatherIndex (d, side.memory, where);
                hn::ScatterIndex (dampedComb (d, output, memoryOfComb, damp[k], input[k], feedback[k]), d, side.memory, where);

                at = hn::Add (at, hn::Set (di, 1));
                at = hn::IfThenZeroElse (hn::Eq (at, length), at);
                side.out[k] += hn::GetLane (hn::SumOfLanes (d, output));
            }

            hn::StoreU (at, di, side.index + group);
            hn::StoreU (memoryOfComb, d, side.last + group);
        }
    }
}

#if HWY_TARGET != HWY_SCALAR
// Blocks of n samples for n combs: each comb's next samples lie side by side in its line, so they are
// loaded as rows and turned into columns, one sample of all the combs, for the damping loop. A chain is
// one side's group of n combs; all chains go through each sample together, so their loops overlap.
// Up to where the first line runs out, the rows lie straight in their lines and the blocks go without
// any bookkeeping; the block that meets a line's end wraps round it row by row.
template <int32_t chains, class D>
HWY_INLINE void combsInBlocks (D d, const RoomCombs* sides, const float* input, const float* damp,
                               const float* feedback, int32_t numSamples)
{
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    const int32_t groups = numCombs / n;
    hn::Vec<D> memoryOfComb[chains];
    for (int32_t c = 0; c < chains; ++c)
        memoryOfComb[c] = hn::LoadU (d, sides[c / groups].last + (c % groups) * n);

    for (int32_t k = 0; k < numSamples;)
    {
        int32_t run = numSamples - k;
        for (int32_t c = 0; c < chains; ++c)
            for (int32_t r = 0; r < n; ++r)
            {
                const RoomCombs& side = sides[c / groups];
                const int32_t comb = (c % groups) * n + r;
                run = std::min (run, side.size[comb] - side.index[comb]);
            }
        run -= run % n;
        const bool straight = run > 0;
        if (! straight)
            run = n;

        float* line[chains][numCombs];
        for (int32_t c = 0; c < chains; ++c)
            for (int32_t r = 0; r < n; ++r)
            {
                const RoomCombs& side = sides[c / groups];
                const int32_t comb = (c % groups) * n + r;
                line[c][r] = side.memory + side.start[comb] + side.index[comb];
            }

        for (int32_t block = 0; block < run; block += n)
        {
            const int32_t at = k + block;
            hn::Vec<D> rows[chains][numCombs];
            for (int32_t c = 0; c < chains; ++c)
            {
                const RoomCombs& side = sides[c / groups];
                const int32_t group = (c % groups) * n;
                for (int32_t r = 0; r < n; ++r)
                    rows[c][r] = straight ? hn::LoadU (d, line[c][r] + block) : loadRow (d, side, group + r);

                // In order of the combs, as the reverb sums them.
                auto sum = rows[c][0];
                for (int32_t r = 1; r < n; ++r)
                    sum = hn::Add (sum, rows[c][r]);
                hn::StoreU (group == 0 ? sum : hn::Add (hn::LoadU (d, side.out + at), sum), d, side.out + at);
                transposeSquare (d, rows[c]);
            }

            for (int32_t i = 0; i < n; ++i)
                for (int32_t c = 0; c < chains; ++c)
                    rows[c][i] = dampedComb (d, rows[c][i], memoryOfComb[c], damp[at + i], input[at + i], feedback[at + i]);

            for (int32_t c = 0; c < chains; ++c)
            {
                transposeSquare (d, rows[c]);
                for (int32_t r = 0; r < n; ++r)
                {
                    if (straight)
                        hn::StoreU (rows[c][r], d, line[c][r] + block);
                    else
                        storeRow (d, rows[c][r], sides[c / groups], (c % groups) * n + r);
                }
            }
        }

        if (straight)
            for (int32_t c = 0; c < chains; ++c)
                for (int32_t r = 0; r < n; ++r)
                {
                    const RoomCombs& side = sides[c / groups];
                    const int32_t comb = (c % groups) * n + r;
                    side.index[comb] += run;
                    if (side.index[comb] == side.size[comb])
                        side.index[comb] = 0;
                }
        k += run;
    }

    for (int32_t c = 0; c < chains; ++c)
        hn::StoreU (memoryOfComb[c], d, sides[c / groups].last + (c % groups) * n);
}
#endif

void RunRoomCombs (const RoomCombs* sides, int32_t numSides, const float* input, const float* damp, const float* feedback,
                   int32_t numSamples)
{
    const hn::CappedTag<float, numCombs> d;
    int32_t blocked = 0;
#if HWY_TARGET != HWY_SCALAR
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    blocked = numSamples - numSamples % n;
    if (blocked > 0)
    {
        const int32_t chains = numSides * (numCombs / n);
        if (chains == 1)
            combsInBlocks<1> (d, sides, input, damp, feedback, blocked);
        else if (chains == 2)
            combsInBlocks<2> (d, sides, input, damp, feedback, blocked);
        else
            combsInBlocks<4> (d, sides, input, damp, feedback, blocked);
    }
#endif
    for (int32_t s = 0; s < numSides; ++s)
        for (int32_t k = blocked; k < numSamples; ++k)
            sides[s].out[k] = 0.0f;

    // What is left after the blocks goes one sample at a time.
    combsSampleBySample (d, sides, numSides, blocked, input, damp, feedback, numSamples);
}

void RunRoomAllPasses (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* block,
                       int32_t numSamples)
{
    const hn::ScalableTag<float> d;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    const auto half = hn::Set (d, 0.5f);
    const auto guard = hn::Set (d, 0.1f);

    for (int32_t j = 0; j < 4; ++j)
    {
        float* buffer = memory + start[j];
        int32_t at = index[j];
        for (int32_t k = 0; k < numSamples;)
        {
            // Up to the end of the block or of the delay line, whichever comes first.
            const int32_t run = std::min (numSamples - k, size[j] - at);
            int32_t i = 0;
            for (; i + n <= run; i += n)
            {
                const auto input = hn::LoadU (d, block + k + i);
                const auto buffered = hn::LoadU (d, buffer + at + i);
                hn::StoreU (hn::Sub (hn::Add (hn::Add (input, hn::Mul (buffered, half)), guard), guard), d, buffer + at + i);
                hn::StoreU (hn::Sub (buffered, input), d, block + k + i);
            }
            for (; i < run; ++i)
            {
                const float input = block[k + i];
                const float buffered = buffer[at + i];
                float written = input + buffered * 0.5f;
                written += 0.1f;
                written -= 0.1f;
                buffer[at + i] = written;
                block[k + i] = buffered - input;
            }
            k += run;
            at += run;
            if (at == size[j])
                at = 0;
        }
        index[j] = at;
    }
}

} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pig
{
HWY_EXPORT (RunRoomCombs);
HWY_EXPORT (RunRoomAllPasses);

void runRoomCombs (const RoomCombs* sides, int32_t numSides, const float* input, const float* damp,
                   const float* feedback, int32_t numSamples) noexcept
{
    PIG_DYNAMIC_DISPATCH (RunRoomCombs) (sides, numSides, input, damp, feedback, numSamples);
}

void runRoomAllPasses (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* block,
                       int32_t numSamples) noexcept
{
    PIG_DYNAMIC_DISPATCH (RunRoomAllPasses) (memory, start, size, index, block, numSamples);
}
} // namespace pig
#endif
