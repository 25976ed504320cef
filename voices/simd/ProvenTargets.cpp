/*
 * Picks the SIMD target a kernel runs on and turns it into an index into that kernel's dispatch
 * table. BORSTENHARFE_SIMD is parsed once into a set of forced targets, which chosenTarget weighs
 * against the processor's targets and the kernel's AVX-512 stance. chooseIndex is the slow path
 * behind chosenIndex: it leaves its answer in lastChoice, and later calls reuse that until
 * Highway's own index changes.
 */
#include "voices/simd/ProvenTargets.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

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

// Highway's one-lane fallbacks, on which the bank does not run.
constexpr int64_t oneLane = HWY_SCALAR | HWY_EMU128;

struct Named
{
    const char* name;
    int64_t targets;
};

constexpr Named namedTargets[] = {
    { "avx512", avx512 }, { "avx2", HWY_AVX2 }, { "sse4", HWY_SSE4 }, { "ssse3", HWY_SSSE3 }, { "exact", oneLane },
};

// Only value is folded to lower case, so the names in the table must be lower case already. Both
// strings must end together: "avx" does not match "avx2".
bool sameName (const char* value, const char* name) noexcept
{
    for (; *value != '\0' && *name != '\0'; ++value, ++name)
        if (std::tolower (static_cast<unsigned char> (*value)) != *name)
            return false;
    return *value == *name;
}

// A table's entry for a target, as hwy::ChosenTarget finds it; the fallback for anything not built.
size_t indexOf (int64_t target) noexcept
{
    // The scalar bit is set in any case, so the mask is never zero, as the bit count below
    // requires.
    const int64_t mask = (HWY_CHOSEN_TARGET_SHIFT (target) | HWY_CHOSEN_TARGET_MASK_SCALAR) & HWY_CHOSEN_TARGET_MASK_TARGETS;
    return hwy::Num0BitsBelowLS1Bit_Nonzero64 (static_cast<uint64_t> (mask));
}

// Read when the instrument's code is loaded (a program starting, a host opening a plug-in), so that
// neither the environment nor stderr is touched on the audio thread.
[[maybe_unused]] const int64_t forcedWhenLoaded = forcedTargets();
} // namespace

Forcing forcingFor (const char* value, int64_t supportedTargets)
{
    Forcing forcing;
    if (value == nullptr || *value == '\0')
        return forcing;

    const std::string asked = std::string ("Borstenharfe: BORSTENHARFE_SIMD=") + value;
    for (const auto& named : namedTargets)
    {
        if (! sameName (value, named.name))
            continue;
        // The one-lane bits join the supported set so that "exact" does not depend on what the
        // processor reports; HWY_TARGETS then keeps only compiled targets.
        forcing.targets = named.targets & (supportedTargets | oneLane) & HWY_TARGETS;
        if (forcing.targets == 0)
            forcing.refusal = asked + " names a target this processor lacks; ignored";
        return forcing;
    }
    forcing.refusal = asked + " is not one of avx512, avx2, sse4, ssse3, exact; ignored";
    return forcing;
}

int64_t forcedTargets() noexcept
{
    static const int64_t forced = [] {
        const Forcing forcing = forcingFor (std::getenv ("BORSTENHARFE_SIMD"), hwy::SupportedTargets());
        if (! forcing.refusal.empty())
            std::fprintf (stderr, "%s\n", forcing.refusal.c_str());
        return forcing.targets;
    }();
    return forced;
}

int64_t chosenTarget (int64_t supportedTargets, Avx512 stance, int64_t forced) noexcept
{
    int64_t candidates = supportedTargets & HWY_TARGETS;
    if ((candidates & forced) != 0)
        candidates &= forced;
    else if (stance == Avx512::passedOver && (candidates & ~avx512) != 0)
        candidates &= ~avx512;
    // Isolates the lowest set bit, which is the best target: 0b1100 gives 0b0100.
    return candidates != 0 ? (candidates & -candidates) : HWY_STATIC_TARGET;
}

size_t detail::chooseIndex (Avx512 stance) noexcept
{
    hwy::ChosenTarget& highway = hwy::GetChosenTarget();
    const int64_t supported = hwy::SupportedTargets();
    // Without this Highway's index would stay 0, which chosenIndex takes as not yet chosen, and
    // every call would end up here.
    if (! highway.IsInitialized())
        highway.Update (supported);
    const size_t index = indexOf (chosenTarget (supported, stance, forcedTargets()));
    // Both indices share one atomic value, so a reader cannot pair an old one with a new one: 9
    // and 11 are stored as 9 * 256 + 11 = 2315.
    detail::lastChoice[static_cast<int> (stance)].store (static_cast<int64_t> (highway.GetIndex()) << 8 | static_cast<int64_t> (index),
                                                         std::memory_order_relaxed);
    return index;
}

} // namespace pig::simd
