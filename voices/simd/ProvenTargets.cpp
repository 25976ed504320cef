#include "voices/simd/ProvenTargets.h"

namespace pig::simd
{
namespace
{
constexpr int64_t avx512 = HWY_AVX3 | HWY_AVX3_DL
#ifdef HWY_AVX3_ZEN4
                           | HWY_AVX3_ZEN4
#endif
#ifdef HWY_AVX3_SPR
                           | HWY_AVX3_SPR
#endif
    ;

constexpr int64_t unproven = dispatchesAvx512 ? 0 : avx512;

// A table's entry for a target, as hwy::ChosenTarget finds it; the fallback for anything not built.
size_t indexOf (int64_t target) noexcept
{
    const int64_t mask = (HWY_CHOSEN_TARGET_SHIFT (target) | HWY_CHOSEN_TARGET_MASK_SCALAR) & HWY_CHOSEN_TARGET_MASK_TARGETS;
    return hwy::Num0BitsBelowLS1Bit_Nonzero64 (static_cast<uint64_t> (mask));
}
} // namespace

int64_t chosenTarget (int64_t supportedTargets) noexcept
{
    int64_t candidates = supportedTargets & HWY_TARGETS;
    if ((candidates & ~unproven) != 0)
        candidates &= ~unproven;
    return candidates != 0 ? (candidates & -candidates) : HWY_STATIC_TARGET;
}

size_t detail::chooseIndex() noexcept
{
    hwy::ChosenTarget& highway = hwy::GetChosenTarget();
    const int64_t supported = hwy::SupportedTargets();
    if (! highway.IsInitialized())
        highway.Update (supported);
    const size_t index = indexOf (chosenTarget (supported));
    detail::lastChoice.store (static_cast<int64_t> (highway.GetIndex()) << 8 | static_cast<int64_t> (index), std::memory_order_relaxed);
    return index;
}

} // namespace pig::simd
