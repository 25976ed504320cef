// The bank's vector ports of the C library's expf, exp2f and sinf against the library itself: the
// fast voices take their pitch from them, so they must give the same floats.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/voices/simd/CLibraryMathTests.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "voices/simd/CLibraryMath-inl.h"

HWY_BEFORE_NAMESPACE();
namespace pig::testing
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// out[i] = f (in[i]) for f = expf (0), exp2f (1) or sinf (2), on this target.
void Evaluate (int function, const float* in, float* out, size_t count)
{
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<float> d;
    const size_t n = hn::Lanes (d);
    for (size_t i = 0; i + n <= count; i += n)
    {
        const auto x = hn::LoadU (d, in + i);
        const auto y = function == 0 ? pig::HWY_NAMESPACE::clib::expf (d, x)
                                       : (function == 1 ? pig::HWY_NAMESPACE::clib::exp2f (d, x) : pig::HWY_NAMESPACE::clib::sinf (d, x));
        hn::StoreU (y, d, out + i);
    }
#else
    (void) function, (void) in, (void) out, (void) count;
#endif
}

} // namespace HWY_NAMESPACE
} // namespace pig::testing
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace pig::testing
{
HWY_EXPORT (Evaluate);

namespace
{
struct Function
{
    const char* name;
    float (*library) (float);
    float low, high;           // the range the voices use, swept densely
    float lowest, highest;     // the range the port handles, drawn at random
};

TEST (CLibraryMath, GivesTheLibrarysFloatsOnEveryTarget)
{
    const Function functions[] = {
        { "expf", ::expf, -110.0f, 2.0f, -150.0f, 88.0f }, // glides and ring-down times
        { "exp2f", ::exp2f, -12.0f, 8.0f, -127.9f, 127.9f }, // pitch to frequency
        { "sinf", ::sinf, -1.0f, 7.0f, -119.9f, 119.9f },    // vibrato over a whole turn
    };

    std::mt19937 random (7);
    for (int f = 0; f < 3; ++f)
    {
        const auto& function = functions[f];
        std::vector<float> in;
        const int dense = 1 << 19;
        for (int i = 0; i < dense; ++i)
            in.push_back (function.low + (function.high - function.low) * static_cast<float> (i) / dense);
        std::uniform_real_distribution<float> wide (function.lowest, function.highest);
        for (int i = 0; i < (1 << 16); ++i)
            in.push_back (wide (random));
        for (const float special : { 0.0f, -0.0f, 1e-30f, -1e-30f, 1e-8f, -1e-5f, 0.75f, -103.9f, -104.0f })
            in.push_back (special);
        while (in.size() % 64 != 0)
            in.push_back (0.5f);

        for (const int64_t target : hwy::SupportedAndGeneratedTargets())
        {
            if (target == HWY_SCALAR)
                continue;
            hwy::SetSupportedTargetsForTest (target);
            std::vector<float> out (in.size());
            HWY_DYNAMIC_DISPATCH (Evaluate) (f, in.data(), out.data(), in.size());
            hwy::SetSupportedTargetsForTest (0);

            size_t mismatches = 0;
            float first = 0.0f;
            for (size_t i = 0; i < in.size(); ++i)
            {
                const float expected = function.library (in[i]);
                if (std::memcmp (&expected, &out[i], sizeof (float)) != 0 && mismatches++ == 0)
                    first = in[i];
            }
            EXPECT_EQ (mismatches, 0u) << function.name << " on " << hwy::TargetName (target) << ", first at " << first;
        }
    }
}

} // namespace
} // namespace pig::testing
#endif
