// The kernels run only on SIMD targets the fast-engine table has passed on a real processor: AVX-512
// not, unless switched on, but a test that allows AVX-512 alone still runs it.

#include "voices/bank/BankKernel.h"
#include "voices/simd/ProvenTargets.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>

namespace
{
// Highway always counts its one-lane fallbacks among a real processor's targets.
constexpr int64_t fallbacks = HWY_SCALAR | HWY_EMU128;
constexpr int64_t avx2Processor = HWY_AVX2 | HWY_SSE4 | HWY_SSSE3 | fallbacks;
constexpr int64_t avx512Processor = HWY_AVX3 | avx2Processor;

struct ForcedTargets
{
    explicit ForcedTargets (int64_t targets) { hwy::SetSupportedTargetsForTest (targets); }
    ~ForcedTargets() { hwy::SetSupportedTargetsForTest (0); }
};

struct Choice
{
    const char* processor;
    int64_t supported;
    int64_t chosen;
    int64_t chosenWithAvx512; // with the CMake option BORSTENHARFE_AVX512 on
};

const Choice choices[] = {
    { "AVX-512", avx512Processor, HWY_AVX2, HWY_AVX3 },
    { "AVX-512 with its newer instructions", HWY_AVX3_DL | avx512Processor, HWY_AVX2,
      (HWY_TARGETS & HWY_AVX3_DL) != 0 ? HWY_AVX3_DL : HWY_AVX3 },
    { "AVX2", avx2Processor, HWY_AVX2, HWY_AVX2 },
    { "SSE4", HWY_SSE4 | HWY_SSSE3 | fallbacks, HWY_SSE4, HWY_SSE4 },
    { "a test allowing only AVX-512", HWY_AVX3, HWY_AVX3, HWY_AVX3 },
};
} // namespace

TEST (ProvenTargets, AvxFiveTwelveRunsOnlyWhereSwitchedOnOrAloneAllowed)
{
    if ((HWY_TARGETS & (HWY_AVX3 | HWY_AVX2)) != (HWY_AVX3 | HWY_AVX2))
        GTEST_SKIP() << "AVX2 and AVX-512 kernels are not built here";

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.processor);
        EXPECT_EQ (pig::simd::chosenTarget (c.supported), pig::simd::dispatchesAvx512 ? c.chosenWithAvx512 : c.chosen);
    }
}

TEST (ProvenTargets, TheBankOfAnAvxFiveTwelveProcessorRunsInAvx2Lanes)
{
    const int64_t processor = hwy::SupportedTargets();
    if ((processor & HWY_AVX2) == 0 || (pig::simd::dispatchesAvx512 && (processor & HWY_AVX3) == 0))
        GTEST_SKIP() << "the kernels it would run cannot run on this processor";

    const ForcedTargets forced (avx512Processor);
    EXPECT_EQ (pig::bank::vectorLanes(), pig::simd::dispatchesAvx512 ? 16 : 8);
}
