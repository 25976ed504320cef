// The C library's single-precision expf, exp2f and sinf, for a vector of floats at once and with the
// same numbers. The exact voices take a call's pitch from these three; a pitch one unit in the last
// place off would drift a held note's phase audibly away from the exact voice, and Highway's own
// maths is a few units off. So the bank follows the algorithm Debian's C library (glibc 2.36) uses
// here, step for step in double precision with its tables and polynomials. Where the processor has
// FMA the library fuses the same multiply-adds that Highway's MulAdd fuses, so both agree there too.
// Only the argument ranges the voices use are handled: |x| < 128 for exp2f, x below 88 for expf
// (anything under -103.97 is 0, as in the library), |x| < 120 for sinf.
#if defined(BORSTENHARFE_VOICES_SIMD_CLIBRARY_MATH_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef BORSTENHARFE_VOICES_SIMD_CLIBRARY_MATH_INL_H_
#undef BORSTENHARFE_VOICES_SIMD_CLIBRARY_MATH_INL_H_
#else
#define BORSTENHARFE_VOICES_SIMD_CLIBRARY_MATH_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
// Like the voice bank itself, these need at least two lanes.
#if HWY_TARGET != HWY_SCALAR
namespace clib
{
namespace hn = hwy::HWY_NAMESPACE;

// 2^(i/32) rounded to double, its exponent lowered by i/32 so that k/32 can be added back as bits.
alignas (64) constexpr uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

template <class DD>
HWY_INLINE hn::Vec<DD> scaleByTable (DD dd, hn::Vec<DD> shifted)
{
    const hn::RebindToUnsigned<DD> du;
    const hn::RebindToSigned<DD> di;
    const auto bits = hn::BitCast (du, shifted);
    const auto index = hn::BitCast (di, hn::And (bits, hn::Set (du, 31)));
    const auto entry = hn::GatherIndex (du, exp2Table, index);
    return hn::BitCast (dd, hn::Add (entry, hn::ShiftLeft<47> (bits)));
}

// 2^r s for |r| <= 1/64 with the library's cubic: ((c0 r + c1) r^2 + (c2 r + 1)) s.
template <class DD>
HWY_INLINE hn::Vec<DD> expPolynomial (DD dd, hn::Vec<DD> r, hn::Vec<DD> s, double c0, double c1, double c2)
{
    const auto z = hn::MulAdd (r, hn::Set (dd, c0), hn::Set (dd, c1));
    const auto r2 = hn::Mul (r, r);
    const auto y = hn::MulAdd (r, hn::Set (dd, c2), hn::Set (dd, 1.0));
    return hn::Mul (hn::MulAdd (z, r2, y), s);
}

template <class DD>
HWY_INLINE hn::Vec<DD> exp2Half (DD dd, hn::Vec<DD> x)
{
    const auto shift = hn::Set (dd, 0x1.8p+47);
    const auto shifted = hn::Add (x, shift);
    const auto r = hn::Sub (x, hn::Sub (shifted, shift));
    return expPolynomial (dd, r, scaleByTable (dd, shifted), 0x1.c6af84b912394p-5, 0x1.ebfce50fac4f3p-3, 0x1.62e42ff0c52d6p-1);
}

template <class DD>
HWY_INLINE hn::Vec<DD> expHalf (DD dd, hn::Vec<DD> x)
{
    const auto inverseLn2 = hn::Set (dd, 0x1.71547652b82fep+5); // 32 / ln 2
    const auto shift = hn::Set (dd, 0x1.8p+52);
    const auto shifted = hn::MulAdd (inverseLn2, x, shift);
    const auto r = hn::MulSub (inverseLn2, x, hn::Sub (shifted, shift));
    const auto y = expPolynomial (dd, r, scaleByTable (dd, shifted), 0x1.c6af84b912394p-20, 0x1.ebfce50fac4f3p-13,
                                  0x1.62e42ff0c52d6p-6);
    // Below about -103.97 the library returns 0.
    return hn::IfThenZeroElse (hn::Lt (x, hn::Set (dd, -0x1.9fe368p6)), y);
}

// The library's quadrant table: sine and cosine polynomials, the second set for quadrants 2 and 3.
struct SinCosTable
{
    double c0, c1, s1, c2, s2, c3, s3, c4;
};
constexpr SinCosTable sinCos[2] = {
    { 0x1p0, -0x1.ffffffd0c621cp-2, -0x1.555545995a603p-3, 0x1.55553e1068f19p-5, 0x1.1107605230bc4p-7,
      -0x1.6c087e89a359dp-10, -0x1.994eb3774cf24p-13, 0x1.99343027bf8c3p-16 },
    { -0x1p0, 0x1.ffffffd0c621cp-2, -0x1.555545995a603p-3, -0x1.55553e1068f19p-5, 0x1.1107605230bc4p-7,
      0x1.6c087e89a359dp-10, -0x1.994eb3774cf24p-13, -0x1.99343027bf8c3p-16 },
};

template <class DD, class M>
HWY_INLINE hn::Vec<DD> pick (DD dd, M second, double first, double other)
{
    return hn::IfThenElse (second, hn::Set (dd, other), hn::Set (dd, first));
}

// sin x for |x| < 120, x in double; small and tiny: the library's paths for |x| below 0.75 and 2^-12.
template <class DD>
HWY_INLINE hn::Vec<DD> sinHalf (DD dd, hn::Vec<DD> x, hn::Mask<DD> small, hn::Mask<DD> tiny)
{
    const hn::Rebind<int32_t, DD> di;
    const auto quarterTurns = hn::Mul (x, hn::Set (dd, 0x1.45f306dc9c883p+23)); // 2^24 * 2 / pi
    const auto n = hn::ShiftRight<24> (hn::Add (hn::DemoteTo (di, quarterTurns), hn::Set (di, 0x800000)));
    const auto nd = hn::PromoteTo (dd, n);
    auto reduced = hn::NegMulAdd (nd, hn::Set (dd, 0x1.921fb54442d18p+0), x); // x - n pi / 2

    // Quadrants 1 and 2 negate the sine; 2 and 3 take the second table; odd ones the cosine.
    const auto one = hn::Set (di, 1);
    const auto two = hn::Set (di, 2);
    const auto isSet = [&] (auto bits, double value) { return hn::Eq (hn::PromoteTo (dd, bits), hn::Set (dd, value)); };
    const auto secondTable = isSet (hn::And (n, two), 2.0);
    const auto negated = isSet (hn::And (hn::Add (n, one), two), 2.0);
    const auto cosine = hn::AndNot (small, isSet (hn::And (n, one), 1.0));

    reduced = hn::IfThenElse (small, x, reduced);
    const auto useSecond = hn::AndNot (small, secondTable);
    const auto signedX = hn::IfThenElse (hn::AndNot (small, negated), hn::Neg (reduced), reduced);
    const auto x2 = hn::Mul (reduced, reduced);

    const auto& a = sinCos[0];
    const auto& b = sinCos[1];
    const auto x3 = hn::Mul (x2, signedX);
    const auto sinTail = hn::MulAdd (x2, pick (dd, useSecond, a.s3, b.s3), pick (dd, useSecond, a.s2, b.s2));
    const auto x7 = hn::Mul (x2, x3);
    const auto sinHead = hn::MulAdd (x3, pick (dd, useSecond, a.s1, b.s1), signedX);
    const auto sine = hn::MulAdd (x7, sinTail, sinHead);

    const auto x4 = hn::Mul (x2, x2);
    const auto cosHead = hn::MulAdd (x2, pick (dd, useSecond, a.c1, b.c1), pick (dd, useSecond, a.c0, b.c0));
    const auto cosTail = hn::MulAdd (x2, pick (dd, useSecond, a.c4, b.c4), pick (dd, useSecond, a.c3, b.c3));
    const auto x6 = hn::Mul (x2, x4);
    const auto cosMiddle = hn::MulAdd (x4, pick (dd, useSecond, a.c2, b.c2), cosHead);
    const auto cos = hn::MulAdd (cosTail, x6, cosMiddle);

    return hn::IfThenElse (tiny, x, hn::IfThenElse (cosine, cos, sine));
}

// Splits a float vector into two halves of doubles, applies op to each, and joins the floats again.
template <class DF, class Op>
HWY_INLINE hn::Vec<DF> inDoubles (DF d, hn::Vec<DF> x, Op op)
{
    const hn::Half<DF> dh;
    const hn::Repartition<double, DF> dd;
    const auto lo = op (dd, hn::PromoteTo (dd, hn::LowerHalf (dh, x)));
    const auto hi = op (dd, hn::PromoteTo (dd, hn::UpperHalf (dh, x)));
    return hn::Combine (d, hn::DemoteTo (dh, hi), hn::DemoteTo (dh, lo));
}

template <class DF>
HWY_INLINE hn::Vec<DF> exp2f (DF d, hn::Vec<DF> x)
{
    return inDoubles (d, x, [] (auto dd, auto v) { return exp2Half (dd, v); });
}

template <class DF>
HWY_INLINE hn::Vec<DF> expf (DF d, hn::Vec<DF> x)
{
    return inDoubles (d, x, [] (auto dd, auto v) { return expHalf (dd, v); });
}

template <class DF>
HWY_INLINE hn::Vec<DF> sinf (DF d, hn::Vec<DF> x)
{
    // The library picks its path from the float's top bits: below 0.75 in magnitude the plain
    // polynomial, below 2^-12 the argument itself.
    const hn::RebindToUnsigned<DF> du;
    const auto top = hn::And (hn::ShiftRight<20> (hn::BitCast (du, x)), hn::Set (du, 0x7ff));
    const auto smallF = hn::RebindMask (d, hn::Lt (top, hn::Set (du, 0x3f4)));
    const auto tinyF = hn::RebindMask (d, hn::Lt (top, hn::Set (du, 0x398)));

    const hn::Half<DF> dh;
    const hn::Repartition<double, DF> dd;
    const auto one = hn::Set (d, 1.0f);
    const auto smallOnes = hn::IfThenElseZero (smallF, one);
    const auto tinyOnes = hn::IfThenElseZero (tinyF, one);
    const auto maskOf = [&] (auto halfOnes) { return hn::Gt (hn::PromoteTo (dd, halfOnes), hn::Zero (dd)); };

    const auto lo = sinHalf (dd, hn::PromoteTo (dd, hn::LowerHalf (dh, x)), maskOf (hn::LowerHalf (dh, smallOnes)),
                             maskOf (hn::LowerHalf (dh, tinyOnes)));
    const auto hi = sinHalf (dd, hn::PromoteTo (dd, hn::UpperHalf (dh, x)), maskOf (hn::UpperHalf (dh, smallOnes)),
                             maskOf (hn::UpperHalf (dh, tinyOnes)));
    return hn::Combine (d, hn::DemoteTo (dh, hi), hn::DemoteTo (dh, lo));
}

} // namespace clib
#endif
} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#endif // include guard
