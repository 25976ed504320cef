#pragma once

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#ifndef BORSTENHARFE_AVX512
#define BORSTENHARFE_AVX512 0
#endif

// Which SIMD target the instrument's kernels run on: Highway's choice for this processor, less the
// targets on which the fast-engine table has not yet passed on a real processor. AVX-512 has not, so
// a processor with it runs the AVX2 kernels, which it has as well; the AVX-512 kernels are built all
// the same, and the CMake option BORSTENHARFE_AVX512 lets them run. Where only such a target is
// allowed (a test forcing it with hwy::SetSupportedTargetsForTest), it runs, so the table still
// tries it wherever the processor has it.
namespace pig::simd
{

constexpr bool dispatchesAvx512 = BORSTENHARFE_AVX512 != 0;

// The target chosen from a set of supported ones (Highway's bits; lower bits are better targets).
int64_t chosenTarget (int64_t supportedTargets) noexcept;

namespace detail
{
// The last choice, with Highway's own that it was made beside: Highway's index times 256 plus ours.
// Highway forgets its choice whenever a test changes the supported targets, and then this one is
// made again.
inline std::atomic<int64_t> lastChoice { 0 };
size_t chooseIndex() noexcept;
} // namespace detail

// The entry for this processor, or for the targets a test allows, of a table made by HWY_EXPORT: as
// cheap as Highway's own dispatch once chosen.
inline size_t chosenIndex() noexcept
{
    const auto seen = static_cast<int64_t> (hwy::GetChosenTarget().GetIndex());
    const int64_t last = detail::lastChoice.load (std::memory_order_relaxed);
    return seen != 0 && last >> 8 == seen ? static_cast<size_t> (last & 0xff) : detail::chooseIndex();
}

} // namespace pig::simd

// HWY_DYNAMIC_DISPATCH, to the targets chosen above.
#define PIG_DYNAMIC_DISPATCH(FUNC_NAME) (*(HWY_DISPATCH_TABLE (FUNC_NAME)[pig::simd::chosenIndex()]))
