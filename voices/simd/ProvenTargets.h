#pragma once

#include <hwy/highway.h>
#include <hwy/targets.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Which SIMD target each of the instrument's kernels runs on: Highway's choice for this processor,
// less AVX-512 for a kernel whose AVX-512 form costs more than its AVX2 form on a processor that has
// both. Every target the fast-engine table has passed on a real processor may run. Where a test
// allows only some targets (hwy::SetSupportedTargetsForTest), the best of them runs, AVX-512 too, so
// the table tries every target the processor has. BORSTENHARFE_SIMD forces one target on every
// kernel, for support and for comparing.
namespace pig::simd
{

// A kernel's AVX-512 form beside its AVX2 form, as bench/voices measures them on a processor with both.
enum class Avx512
{
    pays,       // faster: it runs wherever the processor has AVX-512
    passedOver, // slower, or not shown to be faster: such a processor runs the AVX2 form
};

// What BORSTENHARFE_SIMD asks for on a processor with supportedTargets (Highway's bits): the
// targets every kernel is held to ("exact": the one-lane fallback, on which the instrument plays its
// exact voices), or 0 with the line that says why the value is refused.
struct Forcing
{
    int64_t targets = 0;
    std::string refusal;
};
Forcing forcingFor (const char* value, int64_t supportedTargets);

// The targets BORSTENHARFE_SIMD holds every kernel to in this program, 0 if none: read once when
// the instrument's code is loaded, before any audio runs, a refusal written to stderr then.
int64_t forcedTargets() noexcept;

// The target a kernel runs on, from a set of supported ones (lower bits are better targets) and
// the targets forced, if any.
int64_t chosenTarget (int64_t supportedTargets, Avx512 avx512, int64_t forced = 0) noexcept;

namespace detail
{
// The last choice for each stance, with Highway's own that it was made beside: Highway's index
// times 256 plus ours. Highway forgets its choice whenever a test changes the supported targets,
// and then these are made again.
inline std::atomic<int64_t> lastChoice[2] {};
size_t chooseIndex (Avx512 avx512) noexcept;
} // namespace detail

// The entry for this processor, or for the targets a test allows, of a table made by HWY_EXPORT: as
// cheap as Highway's own dispatch once chosen.
inline size_t chosenIndex (Avx512 avx512) noexcept
{
    const auto seen = static_cast<int64_t> (hwy::GetChosenTarget().GetIndex());
    const int64_t last = detail::lastChoice[static_cast<int> (avx512)].load (std::memory_order_relaxed);
    return seen != 0 && last >> 8 == seen ? static_cast<size_t> (last & 0xff) : detail::chooseIndex (avx512);
}

} // namespace pig::simd

// HWY_DYNAMIC_DISPATCH to the target chosen above, for a kernel whose AVX-512 form is passed over
// (PIG_DYNAMIC_DISPATCH) or pays (PIG_DYNAMIC_DISPATCH_AVX512).
#define PIG_DYNAMIC_DISPATCH(FUNC_NAME) \
    (*(HWY_DISPATCH_TABLE (FUNC_NAME)[pig::simd::chosenIndex (pig::simd::Avx512::passedOver)]))
#define PIG_DYNAMIC_DISPATCH_AVX512(FUNC_NAME) \
    (*(HWY_DISPATCH_TABLE (FUNC_NAME)[pig::simd::chosenIndex (pig::simd::Avx512::pays)]))
