// Reading the recordings across lanes, for the recorded pig's bank kernel: read positions in double
// precision, a double per float lane, and each lane's two neighbouring samples. Included inside each
// SIMD target's pass.
#if defined(BORSTENHARFE_VOICES_BANK_RECORDING_READS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef BORSTENHARFE_VOICES_BANK_RECORDING_READS_INL_H_
#undef BORSTENHARFE_VOICES_BANK_RECORDING_READS_INL_H_
#else
#define BORSTENHARFE_VOICES_BANK_RECORDING_READS_INL_H_
#endif

#include <hwy/highway.h>

#include "voices/bank/BankKernel-inl.h"

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR

using DD = hn::Repartition<double, DF>; // half as many lanes as DF
using DH = hn::Half<DF>;
using VD = hn::Vec<DD>;
using MD = hn::Mask<DD>;

// A double per float lane, as two vectors of half the lanes, and a condition on them.
struct Doubles
{
    VD lo, hi;
};

struct DoubleMask
{
    MD lo, hi;
};

HWY_INLINE Doubles loadDoubles (const Lanes<double>& field, int32_t base)
{
    const DD dd;
    return { hn::Load (dd, field.v + base), hn::Load (dd, field.v + base + hn::Lanes (dd)) };
}

HWY_INLINE void storeDoubles (const Doubles& x, Lanes<double>& field, int32_t base)
{
    const DD dd;
    hn::Store (x.lo, dd, field.v + base);
    hn::Store (x.hi, dd, field.v + base + hn::Lanes (dd));
}

HWY_INLINE Doubles operator+ (const Doubles& a, const Doubles& b) { return { hn::Add (a.lo, b.lo), hn::Add (a.hi, b.hi) }; }
HWY_INLINE Doubles operator- (const Doubles& a, const Doubles& b) { return { hn::Sub (a.lo, b.lo), hn::Sub (a.hi, b.hi) }; }
HWY_INLINE DoubleMask operator& (const DoubleMask& a, const DoubleMask& b) { return { hn::And (a.lo, b.lo), hn::And (a.hi, b.hi) }; }
HWY_INLINE DoubleMask atLeast (const Doubles& a, const Doubles& b) { return { hn::Ge (a.lo, b.lo), hn::Ge (a.hi, b.hi) }; }

HWY_INLINE Doubles select (const DoubleMask& m, const Doubles& yes, const Doubles& no)
{
    return { hn::IfThenElse (m.lo, yes.lo, no.lo), hn::IfThenElse (m.hi, yes.hi, no.hi) };
}

// The even 32-bit halves of the two 64-bit masks are the float lanes' masks.
HWY_INLINE MF toFloatMask (const DoubleMask& m)
{
    const DD dd;
    const DU du;
    return hn::MaskFromVec (hn::BitCast (DF(), hn::ConcatEven (du, hn::BitCast (du, hn::VecFromMask (dd, m.hi)),
                                                                hn::BitCast (du, hn::VecFromMask (dd, m.lo)))));
}

HWY_INLINE DoubleMask toDoubleMask (MF m)
{
    const DD dd;
    const DI di;
    const hn::Half<DI> dih;
    const hn::Repartition<int64_t, DD> di64;
    const VI v = hn::VecFromMask (di, hn::RebindMask (di, m));
    return { hn::MaskFromVec (hn::BitCast (dd, hn::PromoteTo (di64, hn::LowerHalf (dih, v)))),
             hn::MaskFromVec (hn::BitCast (dd, hn::PromoteTo (di64, hn::UpperHalf (dih, v)))) };
}

HWY_INLINE VF toFloats (const Doubles& x)
{
    const DF d;
    const DH dh;
    return hn::Combine (d, hn::DemoteTo (dh, x.hi), hn::DemoteTo (dh, x.lo));
}

// Truncation toward zero, as a cast to int does.
HWY_INLINE VI toInts (const Doubles& x)
{
    const DI di;
    const hn::Half<DI> dih;
    return hn::Combine (di, hn::DemoteTo (dih, x.hi), hn::DemoteTo (dih, x.lo));
}

HWY_INLINE Doubles toDoubles (VI x)
{
    const DD dd;
    return { hn::PromoteTo (dd, hn::LowerHalf (x)), hn::PromoteTo (dd, hn::UpperHalf (hn::Half<DI>(), x)) };
}

// The bits of a whole number 0 <= x < 2^23 lifted by 2^23: x itself plus the lift's bits, so x
// is a subtraction away (or a mask, where a power of two at most 2^23 is wanted). Cheaper than a
// conversion, which must also mind numbers beyond an int.
HWY_INLINE VI wholeBits (VF x)
{
    const DF d;
    return hn::BitCast (DI(), hn::Add (x, hn::Set (d, 8388608.0f)));
}

// The whole part of 0 <= x < 2^23. Before SSE4 there is no rounding instruction, and a conversion
// to int and back is cheaper than Highway's stand-in for one.
HWY_INLINE VF wholePart (VF x)
{
#if HWY_TARGET == HWY_SSSE3
    return hn::ConvertTo (DF(), hn::ConvertTo (DI(), x));
#else
    return hn::Floor (x);
#endif
}

// Neighbouring pairs of floats, one pair from each address, side by side in a vector.
template <class D>
HWY_INLINE hn::Vec<D> pairsAt (D d, const float* const* from)
{
    if constexpr (hn::MaxLanes (d) == 2)
    {
        return hn::LoadU (d, from[0]);
    }
    else
    {
        const hn::Half<D> dh;
        return hn::Combine (d, pairsAt (dh, from + hn::MaxLanes (dh) / 2), pairsAt (dh, from));
    }
}

// base[index] and base[index + 1] of every lane; base must have two floats to spare after the last
// pair read. For vectors of four or eight lanes, four floats from each lane's index go into a block of
// four, lane i's into vector i % 4 (and, with eight lanes, lane i + 4's into its upper block), so that
// two rounds of interleaving within the blocks gather the firsts and the seconds in lane order. Wider
// vectors take each pair with one load and part the pairs by interleaving too. On the processors at
// hand either beats gathers, and a load per lane and sample.
template <class D>
HWY_INLINE void loadNeighbours (D d, const float* base, hn::Vec<hn::RebindToSigned<D>> index, hn::Vec<D>& first, hn::Vec<D>& second)
{
    using V = hn::Vec<D>;
    // Unsigned, as the indices never are negative: they widen to addresses at no cost.
    const hn::RebindToUnsigned<D> du;
    alignas (64) uint32_t at[hn::MaxLanes (d)];
    hn::Store (hn::BitCast (du, index), du, at);
    if constexpr (hn::MaxLanes (d) == 4 || hn::MaxLanes (d) == 8)
    {
        const hn::Repartition<uint64_t, D> d64;
        V rows[4];
        for (size_t i = 0; i < 4; ++i)
        {
            if constexpr (hn::MaxLanes (d) == 8)
                rows[i] = hn::Combine (d, hn::LoadU (hn::Half<D>(), base + at[i + 4]), hn::LoadU (hn::Half<D>(), base + at[i]));
            else
                rows[i] = hn::LoadU (d, base + at[i]);
        }
        const auto lower = hn::BitCast (d64, hn::InterleaveLower (d, rows[0], rows[1]));
        const auto upper = hn::BitCast (d64, hn::InterleaveLower (d, rows[2], rows[3]));
        first = hn::BitCast (d, hn::InterleaveLower (d64, lower, upper));
        second = hn::BitCast (d, hn::InterleaveUpper (d64, lower, upper));
    }
    else
    {
        constexpr size_t pairs = hn::MaxLanes (d) / 2;
        const float* front[pairs];
        const float* back[pairs];
        for (size_t i = 0; i < pairs; ++i)
        {
            const size_t lane = (i / 2) * 4 + i % 2;
            front[i] = base + at[lane];
            back[i] = base + at[lane + 2];
        }
        const V a = pairsAt (d, front);
        const V b = pairsAt (d, back);
        const V lower = hn::InterleaveLower (d, a, b);
        const V upper = hn::InterleaveUpper (d, a, b);
        first = hn::InterleaveLower (d, lower, upper);
        second = hn::InterleaveUpper (d, lower, upper);
    }
}

// The recording between each lane's sample index and the next, linearly interpolated by fraction
// (pig::SampleVoice::read). A sounding lane's position never leaves the recording (the loop keeps it
// inside), so the exact voice's silence outside it never sounds; the index is still held inside the
// recording, so no lane, sounding or not, ever reads outside it.
HWY_INLINE VF readRecording (const float* recordings, VI offset, VI lastPair, VI index, VF fraction)
{
    VF x0, x1;
    loadNeighbours (DF(), recordings, hn::Add (offset, hn::Min (hn::Max (index, hn::Zero (DI())), lastPair)), x0, x1);
    return hn::Add (x0, hn::Mul (hn::Sub (x1, x0), fraction));
}

#endif // HWY_TARGET != HWY_SCALAR
} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#endif // include guard
