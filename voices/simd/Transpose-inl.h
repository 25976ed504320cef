// Rows to columns of a square block of four or eight lanes, for loops that run along the lanes of
// several delay lines at once. Included inside each SIMD target's pass.
#if defined(BORSTENHARFE_VOICES_SIMD_TRANSPOSE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef BORSTENHARFE_VOICES_SIMD_TRANSPOSE_INL_H_
#undef BORSTENHARFE_VOICES_SIMD_TRANSPOSE_INL_H_
#else
#define BORSTENHARFE_VOICES_SIMD_TRANSPOSE_INL_H_
#endif

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR

// rows[r] lane c becomes rows[c] lane r, for four or eight lanes.
template <class D, class V>
HWY_INLINE void transposeSquare (D d, V* rows)
{
    namespace hn = hwy::HWY_NAMESPACE;
    const size_t n = hn::Lanes (d);
    const hn::Repartition<uint64_t, D> d64;
    V a[8], b[8];
    for (size_t i = 0; i < n; i += 2)
    {
        a[i] = hn::InterleaveLower (d, rows[i], rows[i + 1]);
        a[i + 1] = hn::InterleaveUpper (d, rows[i], rows[i + 1]);
    }
    for (size_t i = 0; i < n; i += 4)
    {
        for (size_t j = 0; j < 2; ++j)
        {
            const auto x = hn::BitCast (d64, a[i + j]);
            const auto y = hn::BitCast (d64, a[i + j + 2]);
            b[i + 2 * j] = hn::BitCast (d, hn::InterleaveLower (d64, x, y));
            b[i + 2 * j + 1] = hn::BitCast (d, hn::InterleaveUpper (d64, x, y));
        }
    }
    if (n == 4)
    {
        for (size_t i = 0; i < 4; ++i)
            rows[i] = b[i];
        return;
    }
    // Eight lanes: two blocks of four, whose halves change places.
    if constexpr (hn::MaxLanes (D()) >= 8)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            rows[i] = hn::ConcatLowerLower (d, b[i + 4], b[i]);
            rows[i + 4] = hn::ConcatUpperUpper (d, b[i + 4], b[i]);
        }
    }
}

#endif
} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#endif // include guard
