// The stall's room combs, compiled once per SIMD target and chosen at run time.

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes this very path again for each SIMD target, so the path must match the
// file's own. Each pass compiles the kernels into a namespace named after its target, which keeps
// the copies apart.
#define HWY_TARGET_INCLUDE "voices/RoomCombs.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "voices/RoomCombs.h"
#include "voices/Transpose-inl.h"

#include <algorithm>

// Lets the functions up to HWY_AFTER_NAMESPACE use the current target's instructions; the two
// macros must stay paired around the kernels.
HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Eight combs at once, one per lane, one sample at a time; for what is left over after the blocks.
template <class D>
HWY_INLINE void combsSampleBySample (D d, float* memory, const int32_t* start, const int32_t* size, int32_t* index,
                                     float* last, const float* input, const float* damp, const float* feedback,
                                     float* out, int32_t numSamples)
{
    const hn::RebindToSigned<D> di;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    const auto one = hn::Set (d, 1.0f);
    // Adding 0.1 and taking it away again rounds values far below float's precision at 0.1 to
    // zero: 1e-10 becomes 0. This keeps a dying tail from lingering in slow denormal numbers, and
    // it works only while the two steps are not folded into one.
    const auto guard = hn::Set (d, 0.1f);

    // With 4 lanes the eight combs take two passes, groups 0 and 4. The lane count must divide 8,
    // which the caller's capped tag ensures.
    for (int32_t group = 0; group < 8; group += n)
    {
        const auto begin = hn::LoadU (di, start + group);
        const auto length = hn::LoadU (di, size + group);
        auto at = hn::LoadU (di, index + group);
        auto memoryOfComb = hn::LoadU (d, last + group);

        for (int32_t k = 0; k < numSamples; ++k)
        {
            // Positions count from the start of each comb's own line, so the line's offset in the
            // shared memory is added for the gather and the scatter.
            const auto where = hn::Add (begin, at);
            const auto output = hn::GatherIndex (d, memory, where);
            const auto dampK = hn::Set (d, damp[k]);
            // A one-pole low-pass in the feedback path. With damp 0.2, output 1 and a previous
            // value of 0.5 it gives 0.8 + 0.1 = 0.9; with input 0.1 and feedback 0.5, 0.55 is then
            // written to the line.
            memoryOfComb = hn::Add (hn::Mul (output, hn::Sub (one, dampK)), hn::Mul (memoryOfComb, dampK));
            memoryOfComb = hn::Sub (hn::Add (memoryOfComb, guard), guard);
            auto written = hn::Add (hn::Set (d, input[k]), hn::Mul (memoryOfComb, hn::Set (d, feedback[k])));
            written = hn::Sub (hn::Add (written, guard), guard);
            hn::ScatterIndex (written, d, memory, where);

            at = hn::Add (at, hn::Set (di, 1));
            // Testing for equality is enough, since the position starts below the length and moves
            // by one: in a line of 100, 99 is followed by 0.
            at = hn::IfThenZeroElse (hn::Eq (at, length), at);
            out[k] += hn::GetLane (hn::SumOfLanes (d, output));
        }

        hn::StoreU (at, di, index + group);
        hn::StoreU (memoryOfComb, d, last + group);
    }
}


// Runs whole blocks of n samples first, then the remainder, both on the same index and last
// arrays, so the second part carries on where the first stopped. The out buffer is cleared before
// the inputs are read, so it must not overlap input, damp or feedback.
void RunRoomCombs (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* last,
                   const float* input, const float* damp, const float* feedback, float* out, int32_t numSamples)
{
    constexpr int32_t numCombs = 8;
    // Capped at eight lanes because the state arrays and rows hold eight combs; a wider vector
    // would run past them.
    const hn::CappedTag<float, numCombs> d;
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    (void) n;

    // Each group of combs adds its share to out, so it has to start from zero.
    for (int32_t k = 0; k < numSamples; ++k)
        out[k] = 0.0f;

    // Blocks of n samples for n combs: each comb's next samples lie side by side in its line, so they
    // are loaded as rows and turned into columns, one sample of all the combs, for the damping loop.
    int32_t blocked = 0;
#if HWY_TARGET != HWY_SCALAR
    // With 10 samples and 4 lanes, 8 go through the blocks and 2 are left. On the scalar target
    // blocked stays 0 and the loop at the end does everything.
    blocked = numSamples - numSamples % n;
    if (blocked > 0)
    {
        const auto one = hn::Set (d, 1.0f);
        const auto guard = hn::Set (d, 0.1f);
        for (int32_t group = 0; group < numCombs; group += n)
        {
            auto memoryOfComb = hn::LoadU (d, last + group);
            for (int32_t k = 0; k < blocked; k += n)
            {
                hn::Vec<decltype (d)> rows[8];
                alignas (64) float wrapped[8];
                for (int32_t c = 0; c < n; ++c)
                {
                    const int32_t comb = group + c;
                    const float* line = memory + start[comb];
                    // All n samples are read before any is written back, so a line must be at
                    // least n long; in a shorter one, later samples would depend on earlier ones
                    // of the same block. Near the end the read wraps: size 10, index 8 and 4 lanes
                    // give positions 8, 9, 0 and 1.
                    if (index[comb] + n <= size[comb])
                    {
                        rows[c] = hn::LoadU (d, line + index[comb]);
                    }
                    else
                    {
                        for (int32_t i = 0; i < n; ++i)
                            wrapped[i] = line[(index[comb] + i) % size[comb]];
                        rows[c] = hn::Load (d, wrapped);
                    }
                }

                // In order of the combs, as the reverb sums them.
                auto sum = rows[0];
                for (int32_t c = 1; c < n; ++c)
                    sum = hn::Add (sum, rows[c]);
                // Row c still holds n successive samples of comb c, so adding the rows sums the
                // combs for each sample. This must happen before the rows are transposed and
                // overwritten.
                hn::StoreU (hn::Add (hn::LoadU (d, out + k), sum), d, out + k);

                transposeSquare (d, rows);
                // Each sample's damping needs the value left by the sample before, so time has to
                // run in order here while the combs run side by side.
                for (int32_t i = 0; i < n; ++i)
                {
                    const auto dampK = hn::Set (d, damp[k + i]);
                    memoryOfComb = hn::Add (hn::Mul (rows[i], hn::Sub (one, dampK)), hn::Mul (memoryOfComb, dampK));
                    memoryOfComb = hn::Sub (hn::Add (memoryOfComb, guard), guard);
                    auto written = hn::Add (hn::Set (d, input[k + i]), hn::Mul (memoryOfComb, hn::Set (d, feedback[k + i])));
                    rows[i] = hn::Sub (hn::Add (written, guard), guard);
                }
                // Back to one row per comb, so that each can be stored as a stretch of its line.
                transposeSquare (d, rows);

                for (int32_t c = 0; c < n; ++c)
                {
                    const int32_t comb = group + c;
                    float* line = memory + start[comb];
                    // The index has not moved since the load, so the new samples replace exactly
                    // those just read.
                    if (index[comb] + n <= size[comb])
                    {
                        hn::StoreU (rows[c], d, line + index[comb]);
                        index[comb] += n;
                        if (index[comb] == size[comb])
                            index[comb] = 0;
                    }
                    else
                    {
                        hn::Store (rows[c], d, wrapped);
                        for (int32_t i = 0; i < n; ++i)
                            line[(index[comb] + i) % size[comb]] = wrapped[i];
                        // From index 8 in a line of 10, four samples lead to index 2.
                        index[comb] = (index[comb] + n) % size[comb];
                    }
                }
            }
            hn::StoreU (memoryOfComb, d, last + group);
        }
    }
#endif

    // What is left after the blocks goes one sample at a time.
    combsSampleBySample (d, memory, start, size, index, last, input + blocked, damp + blocked, feedback + blocked,
                         out + blocked, numSamples - blocked);
}

// Four all-pass filters in series, working in place: what one leaves in block is the input of the
// next. The filters therefore cannot share a vector as the combs do, and the lanes hold successive
// samples of one filter instead.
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
            // A run never passes the end of the line, so no position in it comes up twice and its
            // samples can be computed together. For 64 samples, size 50 and position 30, the runs
            // are 20 and 44 long.
            int32_t i = 0;
            for (; i + n <= run; i += n)
            {
                const auto input = hn::LoadU (d, block + k + i);
                const auto buffered = hn::LoadU (d, buffer + at + i);
                // Input 1 with a delayed 0.4 stores 1.2 and puts out -0.6. Both values are loaded
                // beforehand because both places are overwritten.
                hn::StoreU (hn::Sub (hn::Add (hn::Add (input, hn::Mul (buffered, half)), guard), guard), d, buffer + at + i);
                hn::StoreU (hn::Sub (buffered, input), d, block + k + i);
            }
            // Samples that do not fill a vector get the same arithmetic one by one, including the
            // 0.1 added and removed.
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
// Builds the table of per-target versions; it sits under HWY_ONCE because the file is compiled
// several times and the table may be defined once.
HWY_EXPORT (RunRoomCombs);
HWY_EXPORT (RunRoomAllPasses);

void runRoomCombs (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* last,
                   const float* input, const float* damp, const float* feedback, float* out, int32_t numSamples) noexcept
{
    // Picks the version for the processor the program is running on.
    HWY_DYNAMIC_DISPATCH (RunRoomCombs) (memory, start, size, index, last, input, damp, feedback, out, numSamples);
}

void runRoomAllPasses (float* memory, const int32_t* start, const int32_t* size, int32_t* index, float* block,
                       int32_t numSamples) noexcept
{
    HWY_DYNAMIC_DISPATCH (RunRoomAllPasses) (memory, start, size, index, block, numSamples);
}
} // namespace pig
#endif
