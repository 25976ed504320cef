// Pieces both pigs' bank kernels share, compiled once per SIMD target: each kernel source includes
// this inside its own pass over the targets.
#if defined(BORSTENHARFE_VOICES_BANK_BANK_KERNEL_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef BORSTENHARFE_VOICES_BANK_BANK_KERNEL_INL_H_
#undef BORSTENHARFE_VOICES_BANK_BANK_KERNEL_INL_H_
#else
#define BORSTENHARFE_VOICES_BANK_BANK_KERNEL_INL_H_
#endif

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "voices/bank/BankKernel.h"
#include "voices/exact/CallShape.h"
#include "voices/exact/Svf.h"
#include "voices/exact/VoiceStages.h"
#include "voices/simd/CLibraryMath-inl.h"

#include <algorithm>

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using DF = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<DF>;
using DU = hn::RebindToUnsigned<DF>;
using VF = hn::Vec<DF>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using MF = hn::Mask<DF>;
using MI = hn::Mask<DI>;

// The bank needs at least two lanes; on a processor without SSSE3 (Highway's one-lane fallback) the
// instrument plays its exact voices instead, which is what a one-lane bank would be.
#if HWY_TARGET != HWY_SCALAR

template <typename T>
HWY_INLINE void forEachLane (const MF mask, int32_t base, T&& perLane)
{
    const DF d;
    uint8_t bits[(hn::MaxLanes (d) + 7) / 8 + 8] = {};
    hn::StoreMaskBits (d, mask, bits);
    const int32_t n = static_cast<int32_t> (hn::Lanes (d));
    for (int32_t i = 0; i < n; ++i)
        if ((bits[i / 8] >> (i % 8)) & 1)
            perLane (base + i);
}

HWY_INLINE uint32_t laneBits (const MF mask, int32_t base)
{
    uint32_t result = 0;
    forEachLane (mask, base, [&] (int32_t lane) { result |= 1u << lane; });
    return result;
}

HWY_INLINE MF flagsOf (const Lanes<int32_t>& flags, int32_t base)
{
    const DF d;
    const DI di;
    return hn::RebindMask (d, hn::Ne (hn::Load (di, flags.v + base), hn::Zero (di)));
}

HWY_INLINE void storeFlags (const MF mask, Lanes<int32_t>& flags, int32_t base)
{
    const DI di;
    hn::Store (hn::IfThenElseZero (hn::RebindMask (di, mask), hn::Set (di, 1)), di, flags.v + base);
}

HWY_INLINE VF load (const Lanes<float>& field, int32_t base) { return hn::Load (DF(), field.v + base); }
HWY_INLINE void store (VF v, Lanes<float>& field, int32_t base) { hn::Store (v, DF(), field.v + base); }
HWY_INLINE void storeWhere (const MF mask, VF v, Lanes<float>& field, int32_t base)
{
    store (hn::IfThenElse (mask, v, load (field, base)), field, base);
}

// One xorshift32 draw per lane, -1..1, as pig::draw makes it.
HWY_INLINE VF drawUniform (VU& state)
{
    const DF d;
    VU x = state;
    x = hn::Xor (x, hn::ShiftLeft<13> (x));
    x = hn::Xor (x, hn::ShiftRight<17> (x));
    x = hn::Xor (x, hn::ShiftLeft<5> (x));
    state = x;
    // The scaling by 2^-31 is exact, so fusing it with the subtraction rounds just as pig::draw does.
    return hn::MulSub (hn::ConvertTo (d, x), hn::Set (d, 4.656612873077392578125e-10f), hn::Set (d, 1.0f));
}

// 1 / x from the processor's estimate and one Newton step, a unit or two in the last place from the
// quotient at a fraction of a division's cost; for what only colours the sound. x must be finite and
// not zero.
HWY_INLINE VF reciprocal (VF x)
{
    const DF d;
    const VF guess = hn::ApproximateReciprocal (x);
    return hn::Mul (guess, hn::NegMulAdd (x, guess, hn::Set (d, 2.0f)));
}

// The sine and cosine of an angle given in turns (a whole circle is one), a unit or two in the last
// place from the true values: the angle is brought to the nearest quarter turn, the rest (at most an
// eighth of a turn) goes through short series, and the quarter turns swap and negate them. A third
// of what a sine and a cosine on their own cost.
HWY_INLINE void sineAndCosine (VF turns, VF& sine, VF& cosine)
{
    const DF d;
    const DI di;
    const VF quarters = hn::Round (hn::Mul (turns, hn::Set (d, 4.0f)));
    const VF x = hn::Mul (hn::NegMulAdd (quarters, hn::Set (d, 0.25f), turns), hn::Set (d, twoPi));
    const VF y = hn::Mul (x, x);
    // Taylor series to x^9 and x^10: within 2e-9 for |x| <= pi / 4.
    VF s = hn::MulAdd (y, hn::Set (d, 1.0f / 362880.0f), hn::Set (d, -1.0f / 5040.0f));
    s = hn::MulAdd (y, s, hn::Set (d, 1.0f / 120.0f));
    s = hn::MulAdd (y, s, hn::Set (d, -1.0f / 6.0f));
    s = hn::MulAdd (hn::Mul (x, y), s, x);
    VF c = hn::MulAdd (y, hn::Set (d, -1.0f / 3628800.0f), hn::Set (d, 1.0f / 40320.0f));
    c = hn::MulAdd (y, c, hn::Set (d, -1.0f / 720.0f));
    c = hn::MulAdd (y, c, hn::Set (d, 1.0f / 24.0f));
    c = hn::MulAdd (y, c, hn::Set (d, -0.5f));
    c = hn::MulAdd (y, c, hn::Set (d, 1.0f));

    // Quarter turns 0 to 3: (s, c), (c, -s), (-s, -c), (-c, s).
    const VI q = hn::ConvertTo (di, quarters);
    const MF odd = hn::RebindMask (d, hn::Ne (hn::And (q, hn::Set (di, 1)), hn::Zero (di)));
    const MF sineNegative = hn::RebindMask (d, hn::Ne (hn::And (q, hn::Set (di, 2)), hn::Zero (di)));
    const MF cosineNegative = hn::RebindMask (d, hn::Ne (hn::And (hn::Add (q, hn::Set (di, 1)), hn::Set (di, 2)), hn::Zero (di)));
    const VF sw = hn::IfThenElse (odd, c, s);
    const VF cw = hn::IfThenElse (odd, s, c);
    sine = hn::IfThenElse (sineNegative, hn::Neg (sw), sw);
    cosine = hn::IfThenElse (cosineNegative, hn::Neg (cw), cw);
}

HWY_INLINE VF tangent (VF x)
{
    const DF d;
    return hn::Div (hn::Sin (d, x), hn::Cos (d, x));
}

// Every so many control updates a resonator's tangent is taken afresh; in between it is carried on.
constexpr int32_t updatesBetweenExactTangents = 32;

// pig::Svf::set for the lanes whose tuning moved: the warped frequency's tangent is the one vector
// approximation in the control update. A small move carries the last tangent on by the addition
// theorem, tan (x + e) = (tan x + tan e) / (1 - tan x tan e), which costs far less than a sine and a
// cosine; in the lanes in afresh, or after a big move, the tangent is taken from the sine and cosine.
HWY_INLINE void tuneResonator (const MF tick, const MF afresh, VF frequency, VF k, float sampleRate,
                               Lanes<float>& tunedArgument, Lanes<float>& tangentOf, Lanes<float>& a1,
                               Lanes<float>& a2, Lanes<float>& a3, int32_t base)
{
    const DF d;
    const VF lowest = hn::Set (d, Svf::lowestResonance);
    frequency = hn::IfThenElse (hn::Lt (frequency, lowest), lowest, hn::Min (frequency, hn::Set (d, highestCyclesPerSample * sampleRate)));
    const VF argument = hn::Mul (frequency, hn::Set (d, pi / sampleRate));
    const VF previous = load (tunedArgument, base);
    const MF moved = hn::And (tick, hn::Not (hn::Eq (argument, previous)));
    if (hn::AllFalse (d, moved))
        return;

    const VF one = hn::Set (d, 1.0f);
    const VF step = hn::Sub (argument, previous); // NaN where the lane has not been tuned yet
    const MF small = hn::Lt (hn::Abs (step), hn::Set (d, 0.02f));
    VF g;
    if (hn::AllFalse (d, hn::And (moved, hn::Or (afresh, hn::Not (small)))))
    {
        const VF step2 = hn::Mul (step, step);
        const VF tanStep = hn::Mul (step, hn::MulAdd (step2, hn::MulAdd (step2, hn::Set (d, 2.0f / 15.0f), hn::Set (d, 1.0f / 3.0f)), one));
        const VF last = load (tangentOf, base);
        g = hn::Div (hn::Add (last, tanStep), hn::NegMulAdd (last, tanStep, one));
    }
    else
    {
        g = tangent (argument);
    }

    // True quotients here, not reciprocals: the resonators are sharp enough that their coefficients'
    // last places show in the sound.
    const VF newA1 = hn::Div (one, hn::Add (one, hn::Mul (g, hn::Add (g, k))));
    const VF newA2 = hn::Mul (g, newA1);
    storeWhere (moved, newA1, a1, base);
    storeWhere (moved, newA2, a2, base);
    storeWhere (moved, hn::Mul (g, newA2), a3, base);
    storeWhere (moved, g, tangentOf, base);
    storeWhere (moved, argument, tunedArgument, base);
}

// The lanes of tick whose resonators take their tangents afresh at this control update.
HWY_INLINE MF tangentsAfresh (const MF tick, Lanes<int32_t>& untilAfresh, int32_t base)
{
    const DF d;
    const DI di;
    const VI left = hn::Load (di, untilAfresh.v + base);
    const MF due = hn::And (tick, hn::RebindMask (d, hn::Lt (left, hn::Set (di, 1))));
    const VI next = hn::IfThenElse (hn::RebindMask (di, due), hn::Set (di, updatesBetweenExactTangents),
                                    hn::IfThenElse (hn::RebindMask (di, tick), hn::Sub (left, hn::Set (di, 1)), left));
    hn::Store (next, di, untilAfresh.v + base);
    return due;
}

// pig::pitchToFrequency: equal-tempered frequency of a fractional MIDI pitch.
HWY_INLINE VF frequencyOf (VF pitch)
{
    const DF d;
    return hn::Mul (hn::Set (d, referenceFrequency),
                    clib::exp2f (d, hn::Div (hn::Sub (pitch, hn::Set (d, referencePitch)), hn::Set (d, semitonesPerOctave))));
}

// One step of a pig::Svf's band-pass, its multiply-adds fused: the resonators only colour the sound,
// and their rounding stays as small as the exact voice's. Returns the band-pass output.
HWY_INLINE VF bandPass (VF x, VF a1, VF a2, VF a3, VF& s1, VF& s2)
{
    const DF d;
    const VF dx = hn::Sub (x, s2);
    const VF b = hn::MulAdd (a2, dx, hn::Mul (a1, s1));
    const VF l = hn::MulAdd (a3, dx, hn::MulAdd (a2, s1, s2));
    s1 = hn::MulSub (hn::Set (d, 2.0f), b, s1);
    s2 = hn::MulSub (hn::Set (d, 2.0f), l, s2);
    return b;
}

// Breath gate target: the last 18 % of a phrase is silent, a released note never is.
HWY_INLINE VF gateTargetOf (VF nextBreath, VF phraseTime, MF releasing)
{
    const DF d;
    const MF gated = hn::AndNot (releasing, hn::And (hn::Gt (nextBreath, hn::Zero (d)),
                                                      hn::Gt (phraseTime, hn::Mul (hn::Set (d, breathGateOpensFor), nextBreath))));
    return hn::IfThenZeroElse (gated, hn::Set (d, 1.0f));
}

// tanh x as x P(x^2) / Q(x^2), a rational fit of degrees 10 and 6 in x (within 1e-7 of tanh, relative,
// before rounding; a few units in the last place after it), clamped where tanh is 1 in single
// precision. Its dependency chain is half as long as that of an exponential and a division after it.
HWY_INLINE VF saturated (VF x)
{
    const DF d;
    const VF limit = hn::Set (d, 9.0f);
    x = hn::Min (hn::Max (x, hn::Neg (limit)), limit);
    const VF y = hn::Mul (x, x);
    const VF y2 = hn::Mul (y, y);
    const VF y4 = hn::Mul (y2, y2);
    const VF p = hn::MulAdd (y4, hn::MulAdd (hn::Set (d, 1.8253900110751983e-11f), y, hn::Set (d, -1.2780017021510157e-8f)),
                             hn::MulAdd (y2, hn::MulAdd (hn::Set (d, 9.2673209214679216e-6f), y, hn::Set (d, 0.002920755303184054f)),
                                         hn::MulAdd (hn::Set (d, 0.12919224792785978f), y, hn::Set (d, 0.99999994200434883f))));
    const VF q = hn::MulAdd (y2, hn::MulAdd (hn::Set (d, 0.00022809900636791538f), y, hn::Set (d, 0.023763148585872884f)),
                             hn::MulAdd (hn::Set (d, 0.46252508980804696f), y, hn::Set (d, 1.0f)));
    return hn::Div (hn::Mul (x, p), q);
}

// The part of every generator after its tone: loudness, saturation, envelope, gate, velocity and
// the DC blocker, as in pig::Voice and pig::SampleVoice. The loudness's inverse square root and the
// drive's ceiling come as reciprocals: they only scale the sound, never steer its timing.
struct Finish
{
    VF meanSquare, meanSquareCoef, drive, driveInverse, envelope, attackStep, releaseFactor;
    VF gate, gateTarget, gateCoef, outputGain, dcX1, dcY1;

    // Turns length samples of tone into output (k, sample), using tone as it goes: loudness first (its
    // mean square is the only thing carried from sample to sample), then the saturation of every
    // sample on its own, then envelope, gate, velocity and the DC blocker. beforeDrive (k), called in
    // order, gives what scales sample k on its way into the saturation. A lane whose release dies
    // away leaves alive for ended.
    template <typename BeforeDrive, typename Output>
    HWY_INLINE void run (VF* tone, int32_t length, BeforeDrive&& beforeDrive, MF releasing, MF& alive, MF& ended, Output&& output)
    {
        const DF d;
        // The smoothers as one multiply-add each, x (1 - c) + target c: a shorter chain from sample to
        // sample than the exact voices' x + (target - x) c, for a difference of rounding only. They
        // shape the level and never decide when a call ends.
        const VF one = hn::Set (d, 1.0f);
        const VF meanSquareKeep = hn::Sub (one, meanSquareCoef);
        const VF gateKeep = hn::Sub (one, gateCoef);
        const VF gateStep = hn::Mul (gateTarget, gateCoef);
        for (int32_t k = 0; k < length; ++k)
        {
            const VF y = tone[k];
            meanSquare = hn::MulAdd (meanSquare, meanSquareKeep, hn::Mul (hn::Mul (y, y), meanSquareCoef));
            const VF x = hn::Add (meanSquare, hn::Set (d, meanSquareBias));
            // Half the inverse square root, from the estimate g and one Newton step: g (0.75 - 0.25 x g^2).
            const VF guess = hn::ApproximateReciprocalSqrt (x);
            const VF halfInverseRoot = hn::Mul (guess, hn::NegMulAdd (hn::Mul (x, hn::Mul (guess, guess)), hn::Set (d, 0.25f), hn::Set (d, 0.75f)));
            const VF loudness = hn::Min (hn::Max (halfInverseRoot, hn::Set (d, quietestLoudness)), hn::Set (d, loudestLoudness));
            tone[k] = hn::Mul (hn::Mul (hn::Mul (loudness, y), beforeDrive (k)), drive);
        }

        for (int32_t k = 0; k < length; ++k)
            tone[k] = hn::Mul (saturated (tone[k]), driveInverse);

        // Gate, velocity and the DC blocker after the envelope, for sample k already shaped by it.
        const auto gateAndOutput = [&] (int32_t k, VF shaped) {
            gate = hn::MulAdd (gate, gateKeep, gateStep);
            const VF out = hn::Mul (hn::Mul (gate, shaped), outputGain);
            dcY1 = hn::MulAdd (hn::Set (d, dcBlockerPole), dcY1, hn::Sub (out, dcX1));
            dcX1 = out;
            output (k, hn::IfThenElseZero (alive, dcY1));
        };

        // While every sounding lane is held at full level (attack over, no release), the envelope
        // stays at one and no lane can end: the same numbers at a third of the work.
        const MF held = hn::AndNot (releasing, hn::Eq (envelope, one));
        if (hn::AllFalse (d, hn::AndNot (held, alive)))
        {
            for (int32_t k = 0; k < length; ++k)
                gateAndOutput (k, tone[k]);
            return;
        }

        for (int32_t k = 0; k < length; ++k)
        {
            const VF rising = hn::Min (hn::Add (envelope, attackStep), hn::Set (d, 1.0f));
            envelope = hn::IfThenElse (releasing, hn::Mul (envelope, releaseFactor), rising);
            const MF gone = hn::And (alive, hn::And (releasing, hn::Lt (envelope, hn::Set (d, envelopeEnd))));

            gateAndOutput (k, hn::Mul (tone[k], envelope));
            ended = hn::Or (ended, gone);
            alive = hn::AndNot (gone, alive);
        }
    }

    HWY_INLINE void loadState (const Lanes<float>& ms, const Lanes<float>& env, const Lanes<float>& g,
                               const Lanes<float>& x1, const Lanes<float>& y1, const Lanes<float>& gain, int32_t base)
    {
        meanSquare = load (ms, base);
        envelope = load (env, base);
        gate = load (g, base);
        dcX1 = load (x1, base);
        dcY1 = load (y1, base);
        outputGain = load (gain, base);
    }

    HWY_INLINE void storeState (Lanes<float>& ms, Lanes<float>& env, Lanes<float>& g, Lanes<float>& x1,
                                Lanes<float>& y1, int32_t base) const
    {
        store (meanSquare, ms, base);
        store (envelope, env, base);
        store (gate, g, base);
        store (dcX1, x1, base);
        store (dcY1, y1, base);
    }

    template <typename LanesType>
    HWY_INLINE void loadControls (const LanesType& L, int32_t base)
    {
        meanSquareCoef = load (L.meanSquareCoef, base);
        drive = load (L.drive, base);
        driveInverse = load (L.driveInverse, base);
        attackStep = load (L.attackStep, base);
        releaseFactor = load (L.releaseFactor, base);
        gateTarget = load (L.gateTarget, base);
        gateCoef = load (L.gateCoef, base);
    }
};

// A sine and cosine turned on by one sample's phase step: (c, s) times (turnC, turnS).
HWY_INLINE void turn (VF& cosine, VF& sine, VF turnCosine, VF turnSine)
{
    const VF c = hn::MulSub (cosine, turnCosine, hn::Mul (sine, turnSine));
    sine = hn::MulAdd (sine, turnCosine, hn::Mul (cosine, turnSine));
    cosine = c;
}

// At a control update: the oscillator set from its phase again (so rounding never piles up), and its
// turn per sample worked out afresh where the step moved.
HWY_INLINE void resetOscillator (const MF tick, const Lanes<float>& phase, VF step, Lanes<float>& sine, Lanes<float>& cosine,
                                 Lanes<float>& turnSine, Lanes<float>& turnCosine, Lanes<float>& turnStep, int32_t base)
{
    const DF d;
    VF s, c;
    sineAndCosine (load (phase, base), s, c);
    storeWhere (tick, s, sine, base);
    storeWhere (tick, c, cosine, base);

    const MF moved = hn::And (tick, hn::Not (hn::Eq (step, load (turnStep, base))));
    if (hn::AllFalse (d, moved))
        return;
    sineAndCosine (step, s, c);
    storeWhere (moved, s, turnSine, base);
    storeWhere (moved, c, turnCosine, base);
    storeWhere (moved, step, turnStep, base);
}

// Each lane's modulation wheel: its own where it has one (MPE), else the frame's.
template <typename LanesType>
HWY_INLINE VF modWheelOf (const LanesType& L, int32_t base, const BankFrame& F)
{
    const DF d;
    const VF own = load (L.modWheel, base);
    return hn::IfThenElse (hn::Lt (own, hn::Zero (d)), hn::Set (d, F.modWheel), own);
}

HWY_INLINE VF byCall (VI callType, float grunt, float oink, float squeal)
{
    const DF d;
    const DI di;
    const MF isGrunt = hn::RebindMask (d, hn::Eq (callType, hn::Set (di, pig::grunt)));
    const MF isOink = hn::RebindMask (d, hn::Eq (callType, hn::Set (di, pig::oink)));
    return hn::IfThenElse (isGrunt, hn::Set (d, grunt), hn::IfThenElse (isOink, hn::Set (d, oink), hn::Set (d, squeal)));
}

#define PIG_BY_CALL(callType, member) \
    byCall (callType, callTraits[0].member, callTraits[1].member, callTraits[2].member)

// Each vector's samples, panned, are summed lane by lane here first and across lanes once at the end.
constexpr int32_t chunkLength = 64;

struct Mix
{
    alignas (64) float left[chunkLength * hn::MaxLanes (DF())];
    alignas (64) float right[chunkLength * hn::MaxLanes (DF())];
    bool mono = false;

    HWY_INLINE void clear (int32_t numSamples)
    {
        const DF d;
        const int32_t n = static_cast<int32_t> (hn::Lanes (d));
        for (int32_t i = 0; i < numSamples * n; i += n)
        {
            hn::Store (hn::Zero (d), d, left + i);
            hn::Store (hn::Zero (d), d, right + i);
        }
    }

    HWY_INLINE void add (VF s, VF gainLeft, VF gainRight, int32_t i)
    {
        const DF d;
        const int32_t at = i * static_cast<int32_t> (hn::Lanes (d));
        // Both sides even for a mono output: cheaper than asking every sample.
        hn::Store (hn::Add (hn::Load (d, left + at), hn::Mul (s, gainLeft)), d, left + at);
        hn::Store (hn::Add (hn::Load (d, right + at), hn::Mul (s, gainRight)), d, right + at);
    }

    HWY_INLINE void addInto (float* outLeft, float* outRight, int32_t numSamples) const
    {
        addSums (left, outLeft, numSamples);
        if (! mono)
            addSums (right, outRight, numSamples);
    }

    // The sum over the lanes of each sample's vector, added to out.
    static HWY_INLINE void addSums (const float* lanes, float* out, int32_t numSamples)
    {
        const DF d;
        const int32_t n = static_cast<int32_t> (hn::Lanes (d));
        int32_t i = 0;
        if constexpr (hn::MaxLanes (DF()) <= 8)
            for (; i + n <= numSamples; i += n)
                hn::StoreU (hn::Add (hn::LoadU (d, out + i), sumsOfLanes (lanes + i * n)), d, out + i);
        for (; i < numSamples; ++i)
            out[i] += hn::GetLane (hn::SumOfLanes (d, hn::Load (d, lanes + i * n)));
    }

    // The lane sums of n vectors in a row, as one vector, for four or eight lanes: neighbouring rows
    // are interleaved and added, twice, and for eight lanes the halves of the blocks once more.
    static HWY_INLINE VF sumsOfLanes (const float* rows)
    {
        const DF d;
        if constexpr (hn::MaxLanes (DF()) <= 8)
        {
            const hn::Repartition<uint64_t, DF> d64;
            const int32_t n = static_cast<int32_t> (hn::Lanes (d));
            VF pairs[4], quads[2];
            for (int32_t r = 0; r < n; r += 2)
            {
                const VF a = hn::Load (d, rows + r * n);
                const VF b = hn::Load (d, rows + (r + 1) * n);
                pairs[r / 2] = hn::Add (hn::InterleaveLower (d, a, b), hn::InterleaveUpper (d, a, b));
            }
            for (int32_t q = 0; q < n / 4; ++q)
            {
                const auto x = hn::BitCast (d64, pairs[2 * q]);
                const auto y = hn::BitCast (d64, pairs[2 * q + 1]);
                quads[q] = hn::Add (hn::BitCast (d, hn::InterleaveLower (d64, x, y)), hn::BitCast (d, hn::InterleaveUpper (d64, x, y)));
            }
            if constexpr (hn::MaxLanes (DF()) == 8)
                if (n == 8)
                    return hn::Add (hn::ConcatLowerLower (d, quads[1], quads[0]), hn::ConcatUpperUpper (d, quads[1], quads[0]));
            return quads[0];
        }
        return hn::Zero (d);
    }
};

// The longest stretch without a control update: every lane updates every 16 samples.
constexpr int32_t longestSegment = controlInterval;

// The loop every vector of lanes runs. At a sample where some lane's countdown runs out, those lanes
// take their control update; up to the next such sample no coefficient moves, so the kernel renders
// that stretch stage by stage, each stage over all its samples, which keeps every stage's work in
// registers and its samples independent of each other.
template <typename Kernel, typename LanesType, typename Tick>
HWY_INLINE uint32_t renderVector (LanesType& L, int32_t base, const BankFrame& F, Mix& mix, int32_t numSamples, Tick&& tick)
{
    const DF d;
    const DI di;
    MF active = flagsOf (L.active, base);
    if (hn::AllFalse (d, active))
        return 0;

    const MF releasing = flagsOf (L.releasing, base);
    const VF gainLeft = mix.mono ? hn::Set (d, panLevel) : load (L.gainLeft, base);
    const VF gainRight = load (L.gainRight, base);
    MF endedLanes = hn::Lt (gainRight, hn::Set (d, -hwy::HighestValue<float>())); // no lane

    // A held note's pressure scales its call on the way into the mix; the vectors where no sounding
    // lane is pressed take the plain way, sample for sample what they play without it.
    const VF one = hn::Set (d, 1.0f);
    const VF pressureTarget = load (L.pressureTarget, base);
    VF pressure = load (L.pressure, base);
    const bool pressed = ! hn::AllFalse (d, hn::AndNot (hn::And (hn::Eq (pressure, one), hn::Eq (pressureTarget, one)), active));
    const VF pressureCoef = hn::Set (d, F.pressureCoef);

    Kernel v;
    v.loadFrom (L, base);
    for (int32_t i = 0; i < numSamples;)
    {
        const MI due = hn::Lt (v.countdown, hn::Set (di, 2));
        v.countdown = hn::IfThenElse (due, hn::Set (di, controlInterval), hn::Sub (v.countdown, hn::Set (di, 1)));
        const MF ticking = hn::And (active, hn::RebindMask (d, due));
        if (! hn::AllFalse (d, ticking))
        {
            v.storeTo (L, base);
            tick (L, base, F, ticking);
            v.loadControls (L, base);
        }

        const VI waiting = hn::IfThenElse (hn::RebindMask (di, active), v.countdown, hn::Set (di, longestSegment));
        const int32_t length = std::min (hn::GetLane (hn::MinOfLanes (di, waiting)), numSamples - i);
        v.countdown = hn::Sub (v.countdown, hn::Set (di, length - 1));

        MF ended = hn::Lt (gainRight, hn::Set (d, -hwy::HighestValue<float>()));
        if (pressed)
            v.render (F, releasing, length, active, ended, [&] (int32_t k, VF s) {
                pressure = hn::MulAdd (hn::Sub (pressureTarget, pressure), pressureCoef, pressure);
                mix.add (hn::Mul (s, pressure), gainLeft, gainRight, i + k);
            });
        else
            v.render (F, releasing, length, active, ended, [&] (int32_t k, VF s) { mix.add (s, gainLeft, gainRight, i + k); });

        endedLanes = hn::Or (endedLanes, ended);
        i += length;
        if (hn::AllFalse (d, active))
            break;
    }

    v.storeTo (L, base);
    storeFlags (active, L.active, base);
    if (pressed)
        store (pressure, L.pressure, base);
    return laneBits (endedLanes, base);
}

// All vectors of lanes, chunk by chunk, into the output.
template <typename Kernel, typename LanesType, typename Tick>
HWY_INLINE uint32_t renderLanes (LanesType& L, const BankFrame& F, float* left, float* right, int32_t numSamples, Tick&& tick)
{
    const int32_t n = static_cast<int32_t> (hn::Lanes (DF()));
    bool anySounding = false;
    for (int32_t base = 0; base < bankLanes && ! anySounding; base += n)
        anySounding = ! hn::AllFalse (DF(), flagsOf (L.active, base));
    if (! anySounding)
        return 0;

    Mix mix;
    mix.mono = right == nullptr;
    uint32_t ended = 0;
    for (int32_t start = 0; start < numSamples; start += chunkLength)
    {
        const int32_t length = std::min (chunkLength, numSamples - start);
        mix.clear (length);
        for (int32_t base = 0; base < bankLanes; base += n)
            ended |= renderVector<Kernel> (L, base, F, mix, length, tick);
        mix.addInto (left + start, right == nullptr ? nullptr : right + start, length);
    }
    return ended;
}

#endif // HWY_TARGET != HWY_SCALAR

} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#endif // include guard
