// Each kernel runs on the fastest target proven on real processors: AVX-512 where its AVX-512 form
// pays, else AVX2 on a processor with both; a test that allows some targets alone still runs the best
// of them; BORSTENHARFE_SIMD forces one target on every kernel, and a value it cannot keep is refused.

#include "voices/bank/BankKernel.h"
#include "voices/simd/ProvenTargets.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <string>

namespace
{
using pig::simd::Avx512;

// Highway always counts its one-lane fallbacks among a real processor's targets.
constexpr int64_t fallbacks = HWY_SCALAR | HWY_EMU128;
constexpr int64_t ssse3Processor = HWY_SSSE3 | fallbacks;
constexpr int64_t sse4Processor = HWY_SSE4 | ssse3Processor;
constexpr int64_t avx2Processor = HWY_AVX2 | sse4Processor;
constexpr int64_t avx512Processor = HWY_AVX3 | avx2Processor;
// Highway 1.0 builds no kernels for AVX-512's newer instructions unless asked; where it does, they run.
constexpr int64_t newerAvx512 = (HWY_TARGETS & HWY_AVX3_DL) != 0 ? HWY_AVX3_DL : HWY_AVX3;

struct ForcedTargets
{
    explicit ForcedTargets (int64_t targets) { hwy::SetSupportedTargetsForTest (targets); }
    ~ForcedTargets() { hwy::SetSupportedTargetsForTest (0); }
};

bool builtForAvx512AndAvx2() { return (HWY_TARGETS & (HWY_AVX3 | HWY_AVX2)) == (HWY_AVX3 | HWY_AVX2); }

struct Choice
{
    const char* processor;
    int64_t supported;
    int64_t whereAvx512Pays, whereItIsPassedOver;
};

const Choice choices[] = {
    { "AVX-512", avx512Processor, HWY_AVX3, HWY_AVX2 },
    { "AVX-512 with its newer instructions", HWY_AVX3_DL | avx512Processor, newerAvx512, HWY_AVX2 },
    { "AVX2", avx2Processor, HWY_AVX2, HWY_AVX2 },
    { "SSE4", sse4Processor, HWY_SSE4, HWY_SSE4 },
    { "SSSE3", ssse3Processor, HWY_SSSE3, HWY_SSSE3 },
    { "none of them: the exact voices play", fallbacks, HWY_SCALAR, HWY_SCALAR },
    { "a test allowing only AVX-512", HWY_AVX3, HWY_AVX3, HWY_AVX3 },
    { "a test allowing only SSE4", HWY_SSE4, HWY_SSE4, HWY_SSE4 },
};

struct Forced
{
    const char* value;
    int64_t supported;
    int64_t chosen;   // for every kernel, whatever its stance
    bool refused;     // then each kernel runs what it would unforced
};

const Forced forcings[] = {
    { "avx512", avx512Processor, HWY_AVX3, false },
    { "AVX512", avx512Processor, HWY_AVX3, false },
    { "avx2", avx512Processor, HWY_AVX2, false },
    { "sse4", avx512Processor, HWY_SSE4, false },
    { "ssse3", avx2Processor, HWY_SSSE3, false },
    { "exact", avx512Processor, HWY_SCALAR, false },
    { "exact", ssse3Processor, HWY_SCALAR, false },
    { "avx512", avx2Processor, 0, true },
    { "avx2", sse4Processor, 0, true },
    { "avx-512", avx512Processor, 0, true },
    { "avx2 ", avx512Processor, 0, true },
    { "scalar", avx512Processor, 0, true },
    { "", avx512Processor, 0, false },
    { nullptr, avx512Processor, 0, false },
};
} // namespace

TEST (ProvenTargets, EachKernelRunsAvx512OnlyWhereItPaysOrWhereATestAllowsNoOther)
{
    if (! builtForAvx512AndAvx2())
        GTEST_SKIP() << "AVX2 and AVX-512 kernels are not built here";

    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.processor);
        EXPECT_EQ (pig::simd::chosenTarget (c.supported, Avx512::pays), c.whereAvx512Pays);
        EXPECT_EQ (pig::simd::chosenTarget (c.supported, Avx512::passedOver), c.whereItIsPassedOver);
    }
}

TEST (ProvenTargets, TheSwitchForcesEveryKernelOntoOneTargetOrIsRefusedInOneLine)
{
    if (! builtForAvx512AndAvx2())
        GTEST_SKIP() << "AVX2 and AVX-512 kernels are not built here";

    for (const auto& f : forcings)
    {
        const std::string value = f.value == nullptr ? "(unset)" : f.value;
        SCOPED_TRACE ("BORSTENHARFE_SIMD=" + value);
        const auto forcing = pig::simd::forcingFor (f.value, f.supported);
        EXPECT_EQ (! forcing.refusal.empty(), f.refused);
        if (f.refused)
        {
            EXPECT_EQ (forcing.targets, 0);
            EXPECT_NE (forcing.refusal.find ("BORSTENHARFE_SIMD=" + value), std::string::npos) << forcing.refusal;
            EXPECT_EQ (forcing.refusal.find ('\n'), std::string::npos) << forcing.refusal;
        }

        for (const Avx512 stance : { Avx512::pays, Avx512::passedOver })
        {
            const int64_t unforced = pig::simd::chosenTarget (f.supported, stance);
            EXPECT_EQ (pig::simd::chosenTarget (f.supported, stance, forcing.targets), f.chosen != 0 ? f.chosen : unforced);
        }
    }
}

// A test that allows some targets alone (the fast-engine table, a row at a time) gets them, whatever
// the switch says; where the switch names one of them, that one.
TEST (ProvenTargets, TargetsATestAllowsWinOverTheSwitch)
{
    if (! builtForAvx512AndAvx2())
        GTEST_SKIP() << "AVX2 and AVX-512 kernels are not built here";

    const int64_t sse4 = pig::simd::forcingFor ("sse4", avx512Processor).targets;
    EXPECT_EQ (pig::simd::chosenTarget (HWY_AVX2, Avx512::pays, sse4), HWY_AVX2);
    EXPECT_EQ (pig::simd::chosenTarget (HWY_AVX3, Avx512::passedOver, sse4), HWY_AVX3);
    EXPECT_EQ (pig::simd::chosenTarget (HWY_AVX2 | HWY_SSE4, Avx512::pays, sse4), HWY_SSE4);
}

// On a processor with AVX-512 both pigs' kernels run in vectors of 16 lanes: their AVX-512 forms pay.
TEST (ProvenTargets, TheBankOfAnAvxFiveTwelveProcessorRunsBothPigsInAvxFiveTwelveLanes)
{
    const int64_t processor = hwy::SupportedTargets();
    if ((processor & (HWY_AVX3 | HWY_AVX2)) != (HWY_AVX3 | HWY_AVX2) || ! builtForAvx512AndAvx2())
        GTEST_SKIP() << "this processor has no AVX-512";

    const ForcedTargets forced (avx512Processor);
    EXPECT_EQ (pig::bank::vectorLanes(), 16);
    EXPECT_EQ (pig::bank::sampleVectorLanes(), 16);
}
