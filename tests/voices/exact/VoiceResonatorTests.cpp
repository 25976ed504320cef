/*
 * Checks the state-variable filter through its public coefficients and state, and through the
 * signal it passes. One group drives it with sines and measures the steady output; the others
 * compare coefficients after set, or the two state values before and after a retune. Exact float
 * comparison works there because both sides go through the same arithmetic.
 */
#include "voices/exact/Svf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

// Peak of bandpass * k over the last second of a sine fed in for two seconds.
float gainAt (float signalFrequency, float centre, float k, float sampleRate)
{
    pig::Svf svf;
    svf.set (centre, k, sampleRate);
    // Two seconds are rendered and the first only lets the onset die away: at 48000 Hz n is 96000
    // and the peak counts from sample 48000.
    const int n = static_cast<int> (2.0f * sampleRate);
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto x = static_cast<float> (std::sin (2.0 * M_PI * signalFrequency * i / sampleRate));
        const float y = svf.bandpass (x) * svf.k;
        if (i >= n / 2)
            peak = std::max (peak, std::abs (y));
    }
    return peak;
}

void expectSameCoefficients (const pig::Svf& a, const pig::Svf& b)
{
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
    EXPECT_EQ (a.a3, b.a3);
    EXPECT_EQ (a.k, b.k);
}

} // namespace

TEST (Svf, DefaultIsClearedAndPassesNothingThroughTheBand)
{
    pig::Svf svf;
    EXPECT_EQ (svf.s1, 0.0f);
    EXPECT_EQ (svf.s2, 0.0f);
    EXPECT_EQ (svf.a1, 1.0f);
    EXPECT_EQ (svf.a2, 0.0f);
    EXPECT_EQ (svf.a3, 0.0f);
    EXPECT_EQ (svf.k, 1.0f);
    EXPECT_EQ (svf.bandpass (1.0f), 0.0f);
}

TEST (Svf, BandpassTimesDampingHasUnitGainAtTheCentreAndLessAway)
{
    struct Case
    {
        float centre, k, sampleRate;
    };
    const Case cases[] = {
        { 100.0f, 1.0f, 48000.0f },    { 440.0f, 0.6666667f, 96000.0f }, { 1000.0f, 0.2f, 48000.0f },
        { 1250.0f, 0.1f, 44100.0f },   { 5000.0f, 0.1f, 44100.0f },      { 15000.0f, 0.3f, 48000.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.centre << " Hz, k " << c.k << ", " << c.sampleRate << " Hz");
        EXPECT_NEAR (gainAt (c.centre, c.centre, c.k, c.sampleRate), 1.0f, 0.01f);
        EXPECT_LT (gainAt (c.centre * 0.5f, c.centre, c.k, c.sampleRate), 0.9f);
        // The probe above the centre stops at 0.45 of the sample rate: for 15000 Hz at 48000 Hz,
        // 22500 becomes 21600.
        EXPECT_LT (gainAt (std::min (c.centre * 1.5f, 0.45f * c.sampleRate), c.centre, c.k, c.sampleRate), 0.95f);
    }
}

TEST (Svf, FrequencySitsBetweenTenHertzAndNearlyNyquist)
{
    struct Case
    {
        float asked, expected, sampleRate;
    };
    // The limits are 10 Hz and 0.45 of the sample rate, so 30000 Hz at 48000 Hz acts as 21600,
    // while 40000 Hz at 96000 Hz is left alone.
    const Case cases[] = {
        { 5.0f, 10.0f, 48000.0f },         { 0.0f, 10.0f, 48000.0f },         { -300.0f, 10.0f, 8000.0f },
        { 30000.0f, 21600.0f, 48000.0f },  { 4000.0f, 3600.0f, 8000.0f },     { 1.0e6f, 86400.0f, 192000.0f },
        { 40000.0f, 40000.0f, 96000.0f },  { 10.0f, 10.0f, 44100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << c.asked << " Hz at " << c.sampleRate << " Hz");
        pig::Svf asked, expected;
        asked.set (c.asked, 0.5f, c.sampleRate);
        expected.set (c.expected, 0.5f, c.sampleRate);
        expectSameCoefficients (asked, expected);
    }
}

TEST (Svf, RetuningKeepsTheRingingState)
{
    pig::Svf svf;
    svf.set (500.0f, 0.2f, 48000.0f);
    // One impulse and 99 zeros leave the filter ringing, so the retune has a non-zero state to
    // preserve.
    for (int i = 0; i < 100; ++i)
        svf.bandpass (i == 0 ? 1.0f : 0.0f);
    const float s1 = svf.s1, s2 = svf.s2;
    ASSERT_NE (s1, 0.0f);
    svf.set (900.0f, 0.1f, 48000.0f);
    EXPECT_EQ (svf.s1, s1);
    EXPECT_EQ (svf.s2, s2);
    EXPECT_EQ (svf.k, 0.1f);
}
