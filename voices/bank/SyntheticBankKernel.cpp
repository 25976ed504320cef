// The synthetic pig's bank kernel: pig::Voice for every lane of a vector at once. Highway compiles
// this file once per SIMD target; the best proven one the processor runs is chosen at run time.
//
// Everything that decides a call's pitch and timing (phases, breaths, random draws, envelopes) is
// the same single-precision operations in the same order as in pig::Voice, so those numbers come out
// identical. Only what colours the sound per sample (tanh, the flutter's sine, the resonators'
// tangents, the loudness's square root) comes from vector maths a few units in the last place away.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "voices/bank/SyntheticBankKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "voices/bank/BankKernel-inl.h"
#include "voices/exact/Random.h"
#include "voices/simd/CLibraryMath-inl.h"
#include "voices/simd/ProvenTargets.h"

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR

// The call's glide into the note (pig::glideOf), with the C library's own exponentials: every
// lane's slide, and where some lane's call has one, the hump on top.
HWY_INLINE VF glideOfCall (VI callType, float spike, VF velocity, VF t)
{
    const DF d;
    const VF one = hn::Set (d, 1.0f);
    const VF s = hn::Set (d, spike);
    const VF velocityScale = hn::Add (hn::Mul (hn::Set (d, glideVelocityShare), velocity), hn::Set (d, 1.0f - glideVelocityShare));
    const VF slideTime = hn::Sub (PIG_BY_CALL (callType, slideTime), hn::Mul (PIG_BY_CALL (callType, slideTimePerSpike), s));
    const VF slideDepth = hn::Add (hn::Mul (PIG_BY_CALL (callType, slidePerSpike), s), PIG_BY_CALL (callType, slide));
    const VF slide = hn::Mul (hn::Mul (slideDepth, velocityScale), clib::expf (d, hn::Div (hn::Neg (t), slideTime)));

    const VF humpPerSpike = PIG_BY_CALL (callType, humpPerSpike);
    const MF humped = hn::Ne (humpPerSpike, hn::Zero (d));
    if (hn::AllFalse (d, humped))
        return slide;

    const VF fall = clib::expf (d, hn::Div (hn::Neg (t), PIG_BY_CALL (callType, humpTime)));
    const VF rise = clib::expf (d, hn::Div (hn::Neg (t), PIG_BY_CALL (callType, humpRise)));
    const VF hump = hn::Mul (hn::Mul (hn::Mul (humpPerSpike, s), fall), hn::Sub (one, rise));
    return hn::IfThenElse (humped, hn::Add (hump, slide), slide);
}

// The call's pitch as a frequency, as pig::pitchOf and pig::pitchToFrequency make it, with the C
// library's own exponentials and sine.
HWY_INLINE VF pitchOfCall (VI callType, VF keyPitch, VF pitchBend, float spike, VF velocity, float rough, VF t,
                           VF glideSettles, VF vibratoDepth, VF vibratoPhase, VF jitter, VF releaseProgress)
{
    const DF d;
    const VF s = hn::Set (d, spike);

    // Once every lane's glide is too small to move its pitch, adding 0 gives the same pitch.
    const VF glide = hn::AllTrue (d, hn::Gt (t, glideSettles)) ? hn::Zero (d) : glideOfCall (callType, spike, velocity, t);

    const VF drop = hn::Mul (hn::Add (hn::Mul (PIG_BY_CALL (callType, dropPerSpike), s), PIG_BY_CALL (callType, dropBase)), releaseProgress);
    const VF vibrato = hn::Mul (vibratoDepth, clib::sinf (d, hn::Mul (hn::Set (d, twoPi), vibratoPhase)));
    const VF wander = hn::Mul (hn::Mul (hn::Set (d, wanderDepth), hn::Set (d, rough)), jitter);
    const VF pitch = hn::Sub (hn::Add (hn::Add (hn::Add (hn::Add (keyPitch, pitchBend), glide), vibrato), wander), drop);
    return frequencyOf (pitch);
}

// The stages of pig::Voice::updateControl for the lanes in tick, in its order.

// Breaths: the phrase's clock, a new breath where one is due (they draw random numbers and are rare,
// so those lanes take the exact voice's own path), and the gate that closes before it. Returns the
// time into the phrase.
HWY_INLINE VF breathe (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick)
{
    const DF d;
    const auto& c = F.controls;
    const VF zero = hn::Zero (d);
    const VF dt = hn::Set (d, F.dt);
    const MF releasing = flagsOf (L.releasing, base);

    VF phraseTime = hn::IfThenElse (tick, hn::Add (load (L.phraseTime, base), dt), load (L.phraseTime, base));
    const VF noteTime = hn::IfThenElse (tick, hn::Add (load (L.noteTime, base), dt), load (L.noteTime, base));
    VF nextBreath = load (L.nextBreath, base);
    store (phraseTime, L.phraseTime, base);
    store (noteTime, L.noteTime, base);

    const MF breathDue = hn::AndNot (releasing, hn::And (hn::Gt (nextBreath, zero), hn::Ge (phraseTime, nextBreath)));
    const bool breathing = c.breath >= minimumBreath;
    const MF scheduled = hn::And (tick, breathing ? hn::Or (breathDue, hn::Le (nextBreath, zero)) : breathDue);
    if (! hn::AllFalse (d, scheduled))
    {
        forEachLane (scheduled, base, [&] (int32_t lane) { bank::drawBreath (L, lane, c.breath); });
        phraseTime = load (L.phraseTime, base);
        nextBreath = load (L.nextBreath, base);
    }
    if (! breathing)
        nextBreath = hn::IfThenZeroElse (tick, nextBreath);
    store (nextBreath, L.nextBreath, base);

    storeWhere (tick, gateTargetOf (nextBreath, phraseTime, releasing), L.gateTarget, base);
    storeWhere (tick, hn::Set (d, F.breathGateCoef), L.gateCoef, base);
    return phraseTime;
}

// The random pitch wander: a new target now and then (a rare draw), approached a little each update.
HWY_INLINE void wander (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick)
{
    const DF d;
    const DI di;
    const VI countdown = hn::Load (di, L.jitterCountdown.v + base);
    const MF newTarget = hn::And (tick, hn::RebindMask (d, hn::Lt (countdown, hn::Set (di, 2))));
    hn::Store (hn::IfThenElse (hn::RebindMask (di, tick), hn::Sub (countdown, hn::Set (di, 1)), countdown), di,
               L.jitterCountdown.v + base);
    if (! hn::AllFalse (d, newTarget))
        forEachLane (newTarget, base, [&] (int32_t lane) { bank::drawJitter (L, lane, F.jitterTicks); });
    const VF jitter = load (L.jitter, base);
    storeWhere (tick, hn::Add (jitter, hn::Mul (hn::Sub (load (L.jitterTarget, base), jitter), hn::Set (d, jitterApproach))),
                L.jitter, base);
}

// The pitch: vibrato (fading in, not restarting with a breath), glide, wander and drop, and the folds'
// increments for it. Returns the fundamental.
HWY_INLINE VF tunePitch (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick, VI callType, VF phraseTime)
{
    const DF d;
    const auto& c = F.controls;
    const VF zero = hn::Zero (d);
    const VF one = hn::Set (d, 1.0f);
    const VF dt = hn::Set (d, F.dt);

    const VF noteTime = load (L.noteTime, base);
    const VF fadeIn = hn::Min (hn::Max (hn::Div (hn::Sub (noteTime, hn::Set (d, vibratoFadeStart)), hn::Set (d, vibratoFadeLength)), zero), one);
    const VF vibratoDepth = hn::Add (hn::Mul (fadeIn, PIG_BY_CALL (callType, vibratoDepth)),
                                     hn::Mul (hn::Set (d, wheelVibratoDepth), modWheelOf (L, base, F)));
    VF vibratoPhase = hn::Add (load (L.vibratoPhase, base), hn::Mul (dt, PIG_BY_CALL (callType, vibratoRate)));
    vibratoPhase = hn::IfThenElse (hn::Ge (vibratoPhase, one), hn::Sub (vibratoPhase, one), vibratoPhase);
    storeWhere (tick, vibratoPhase, L.vibratoPhase, base);

    const VF f0 = pitchOfCall (callType, load (L.keyPitch, base), load (L.pitchBend, base), c.spike, load (L.velocity, base), c.rough,
                               phraseTime, load (L.glideSettles, base), vibratoDepth, vibratoPhase, load (L.jitter, base),
                               load (L.releaseProgress, base));

    const VF rate = hn::Set (d, F.sampleRate);
    const VF highest = hn::Set (d, highestCyclesPerSample);
    const VF detune = hn::Mul (PIG_BY_CALL (callType, detune), hn::Set (d, c.rough));
    storeWhere (tick, hn::Min (hn::Div (hn::Mul (f0, hn::Add (one, detune)), rate), highest), L.incTarget0, base);
    storeWhere (tick, hn::Min (hn::Div (hn::Mul (f0, hn::Sub (one, detune)), rate), highest), L.incTarget1, base);
    return f0;
}

// The throat: the call's three formants (the oink's vowel moving them), the nasal pair and the body
// resonance; a formant never sinks below its harmonic.
HWY_INLINE void tuneThroat (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick, VI callType, VF phraseTime, VF f0)
{
    const DF d;
    const auto& c = F.controls;
    const VF zero = hn::Zero (d);
    const VF one = hn::Set (d, 1.0f);

    const VF throat = load (L.throat, base);
    VF x = hn::Min (hn::Max (hn::Div (hn::Sub (phraseTime, hn::Set (d, vowelOpensAt)), hn::Set (d, vowelOpensOver)), zero), one);
    x = hn::Mul (hn::Mul (x, x), hn::Sub (hn::Set (d, 3.0f), hn::Mul (hn::Set (d, 2.0f), x)));
    const VF f1 = hn::Add (PIG_BY_CALL (callType, f1), hn::Mul (PIG_BY_CALL (callType, f1Vowel), x));
    const VF f2 = hn::Add (PIG_BY_CALL (callType, f2), hn::Mul (PIG_BY_CALL (callType, f2Vowel), x));
    const VF f3 = hn::Add (PIG_BY_CALL (callType, f3), hn::Mul (PIG_BY_CALL (callType, f3Vowel), x));
    const VF k1 = byCall (callType, 1.0f / callTraits[0].q1, 1.0f / callTraits[1].q1, 1.0f / callTraits[2].q1);
    const VF k23 = byCall (callType, 1.0f / callTraits[0].q23, 1.0f / callTraits[1].q23, 1.0f / callTraits[2].q23);

    const VF frequency[6] = {
        hn::Max (f0, hn::Mul (f1, throat)),
        hn::Max (hn::Mul (hn::Set (d, 2.0f), f0), hn::Mul (f2, throat)),
        hn::Max (hn::Mul (hn::Set (d, 3.0f), f0), hn::Mul (f3, throat)),
        hn::Max (hn::Mul (hn::Set (d, nasalHarmonic), f0), hn::Mul (hn::Set (d, nasalFrequency), throat)),
        hn::Mul (hn::Set (d, antiResonanceFrequency), throat),
        f0,
    };
    const VF k[6] = { k1, k23, k23, hn::Set (d, nasalDamping), hn::Set (d, antiResonanceDamping), hn::Set (d, bodyDamping) };
    const VF velocity = load (L.velocity, base);
    const VF gain[6] = {
        PIG_BY_CALL (callType, g1),
        hn::Add (PIG_BY_CALL (callType, g2), hn::Mul (PIG_BY_CALL (callType, g2Velocity), velocity)),
        PIG_BY_CALL (callType, g3),
        hn::Set (d, nasalGainPerSnout * c.snout),
        hn::Set (d, antiResonanceGainPerSnout * c.snout),
        hn::Add (hn::Mul (hn::Set (d, chestGain), load (L.chest, base)), PIG_BY_CALL (callType, bodyGain)),
    };
    const MF afresh = tangentsAfresh (tick, L.tangentsUntilAfresh, base);
    for (int j = 0; j < 6; ++j)
    {
        tuneResonator (tick, afresh, frequency[j], k[j], F.sampleRate, L.tunedArgument[j], L.tangent[j], L.a1[j], L.a2[j],
                       L.a3[j], base);
        storeWhere (tick, k[j], L.k[j], base);
        storeWhere (tick, hn::Mul (k[j], gain[j]), L.kGain[j], base);
    }
}

// The flutter and the folds' roughness: tremolo, breath noise, the noise's wobble and the shimmer.
HWY_INLINE void roughen (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick, VI callType)
{
    const DF d;
    const float r = F.controls.rough;
    const VF one = hn::Set (d, 1.0f);
    const VF rough = hn::Set (d, r);
    const VF tremoloStep = hn::Div (hn::Add (PIG_BY_CALL (callType, tremoloRate), hn::Mul (PIG_BY_CALL (callType, tremoloRateRough), rough)),
                                    hn::Set (d, F.sampleRate));
    storeWhere (tick, tremoloStep, L.tremoloStep, base);
    resetOscillator (tick, L.tremoloPhase, tremoloStep, L.tremoloSine, L.tremoloCosine, L.tremoloTurnSine, L.tremoloTurnCosine,
                     L.tremoloTurnStep, base);
    storeWhere (tick, hn::Add (PIG_BY_CALL (callType, flutterDepth), hn::Mul (PIG_BY_CALL (callType, flutterDepthRough), rough)),
                L.tremoloDepth, base);
    storeWhere (tick, hn::Add (PIG_BY_CALL (callType, aspiration), hn::Mul (PIG_BY_CALL (callType, aspirationRough), rough)),
                L.aspiration, base);
    storeWhere (tick,
                hn::Mul (hn::Mul (hn::Sub (one, hn::Mul (hn::Set (d, chestSteadiesFolds), load (L.chest, base))),
                                  PIG_BY_CALL (callType, noiseWobble)),
                         rough),
                L.noiseFm, base);
    storeWhere (tick, hn::Set (d, shimmerPerRough * r), L.shimmer, base);
}

// The finish's values for this update: drive, envelope steps, loudness and noise smoothing.
HWY_INLINE void setFinish (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick)
{
    const DF d;
    storeWhere (tick, load (L.nextDrive, base), L.drive, base);
    storeWhere (tick, load (L.nextDriveInverse, base), L.driveInverse, base);
    storeWhere (tick, hn::Set (d, F.attackStep), L.attackStep, base);
    storeWhere (tick, hn::Set (d, F.releaseFactor), L.releaseFactor, base);
    storeWhere (tick, hn::Set (d, F.syntheticMeanSquareCoef), L.meanSquareCoef, base);
    storeWhere (tick, hn::Set (d, F.noiseCoef), L.noiseCoef, base);
}

// pig::Voice::updateControl for the lanes in tick.
HWY_NOINLINE void tickSynthetic (SyntheticLanes& L, int32_t base, const BankFrame& F, const MF tick)
{
    const VF phraseTime = breathe (L, base, F, tick);
    wander (L, base, F, tick);
    const VI callType = hn::Load (DI(), L.callType.v + base);
    const VF f0 = tunePitch (L, base, F, tick, callType, phraseTime);
    tuneThroat (L, base, F, tick, callType, phraseTime, f0);
    roughen (L, base, F, tick, callType);
    setFinish (L, base, F, tick);
}

// Sawtooth with the polyBLEP residual taken off around the wrap, as pig::Voice makes it.
HWY_INLINE VF bandLimitedSaw (VF phase, VF increment)
{
    // The sawtooth only sounds, it never moves a phase: its arithmetic may be fused.
    const DF d;
    const VF one = hn::Set (d, 1.0f);
    const VF two = hn::Set (d, 2.0f);
    const MF start = hn::Lt (phase, increment);
    const MF end = hn::AndNot (start, hn::Gt (phase, hn::Sub (one, increment)));
    const VF t = hn::Mul (hn::IfThenElse (end, hn::Sub (phase, one), phase), reciprocal (increment));
    const VF residual = hn::IfThenElse (start, hn::MulSub (t, hn::Sub (two, t), one),
                                        hn::IfThenElseZero (end, hn::MulAdd (t, hn::Add (t, two), one)));
    return hn::Sub (hn::MulSub (two, phase, one), residual);
}

// Whether a fold's sawtooth stays clear of its wrap in every sounding lane for length samples: at
// least one increment past it and more than one short of it, however far the glide and the noise
// (pushing the phase by at most pushMost of the increment) move it. Then its polyBLEP residual is
// exactly zero all along, and the sawtooth is 2 phase - 1.
HWY_INLINE bool clearOfWrap (VF phase, VF increment, VF target, VF pushMost, int32_t length, MF alive)
{
    const DF d;
    const VF one = hn::Set (d, 1.0f);
    const VF most = hn::Max (increment, target); // the glide moves the increment toward its target only
    const VF travel = hn::Mul (hn::Mul (most, hn::Add (one, pushMost)), hn::Set (d, static_cast<float> (length - 1) * 1.00001f));
    const VF reach = hn::Add (hn::Add (phase, travel), hn::Add (most, hn::Set (d, 1e-6f)));
    const MF clear = hn::And (hn::And (hn::Ge (phase, most), hn::Lt (reach, one)), hn::Lt (pushMost, one));
    return hn::AllFalse (d, hn::AndNot (clear, alive));
}

struct SyntheticKernel
{
    VI countdown, pulse;
    VU rng;
    VF inc0, inc1, incTarget0, incTarget1, phase1, phase2, noise;
    VF s1[6], s2[6], a1[6], a2[6], a3[6], kGain[6];
    VF tremoloPhase, tremoloSine, tremoloCosine, tremoloTurnSine, tremoloTurnCosine, releaseProgress;
    VF noiseCoef, noiseFm, shimmer, aspiration, tremoloStep, tremoloDepth;
    Finish finish;

    HWY_INLINE void loadFrom (const SyntheticLanes& L, int32_t base)
    {
        const DI di;
        countdown = hn::Load (di, L.controlCountdown.v + base);
        pulse = hn::Load (di, L.pulseToggle.v + base);
        inc0 = load (L.inc0, base);
        inc1 = load (L.inc1, base);
        phase1 = load (L.phase1, base);
        phase2 = load (L.phase2, base);
        noise = load (L.noise, base);
        for (int j = 0; j < 6; ++j)
        {
            s1[j] = load (L.s1[j], base);
            s2[j] = load (L.s2[j], base);
        }
        tremoloPhase = load (L.tremoloPhase, base);
        releaseProgress = load (L.releaseProgress, base);
        finish.loadState (L.meanSquare, L.envelope, L.gate, L.dcX1, L.dcY1, L.outputGain, base);
        loadControls (L, base);
    }

    // What a control update sets or resets.
    HWY_INLINE void loadControls (const SyntheticLanes& L, int32_t base)
    {
        const DU du;
        rng = hn::Load (du, L.rng.v + base);
        incTarget0 = load (L.incTarget0, base);
        incTarget1 = load (L.incTarget1, base);
        for (int j = 0; j < 6; ++j)
        {
            a1[j] = load (L.a1[j], base);
            a2[j] = load (L.a2[j], base);
            a3[j] = load (L.a3[j], base);
            kGain[j] = load (L.kGain[j], base);
        }
        noiseCoef = load (L.noiseCoef, base);
        noiseFm = load (L.noiseFm, base);
        shimmer = load (L.shimmer, base);
        aspiration = load (L.aspiration, base);
        tremoloStep = load (L.tremoloStep, base);
        tremoloDepth = load (L.tremoloDepth, base);
        tremoloSine = load (L.tremoloSine, base);
        tremoloCosine = load (L.tremoloCosine, base);
        tremoloTurnSine = load (L.tremoloTurnSine, base);
        tremoloTurnCosine = load (L.tremoloTurnCosine, base);
        finish.loadControls (L, base);
    }

    HWY_INLINE void storeTo (SyntheticLanes& L, int32_t base) const
    {
        const DI di;
        const DU du;
        hn::Store (countdown, di, L.controlCountdown.v + base);
        hn::Store (pulse, di, L.pulseToggle.v + base);
        hn::Store (rng, du, L.rng.v + base);
        store (inc0, L.inc0, base);
        store (inc1, L.inc1, base);
        store (phase1, L.phase1, base);
        store (phase2, L.phase2, base);
        store (noise, L.noise, base);
        for (int j = 0; j < 6; ++j)
        {
            store (s1[j], L.s1[j], base);
            store (s2[j], L.s2[j], base);
        }
        store (tremoloPhase, L.tremoloPhase, base);
        store (tremoloSine, L.tremoloSine, base);
        store (tremoloCosine, L.tremoloCosine, base);
        store (releaseProgress, L.releaseProgress, base);
        finish.storeState (L.meanSquare, L.envelope, L.gate, L.dcX1, L.dcY1, base);
    }

    // pig::Voice::nextSample for length samples without a control update, stage by stage as the voice
    // goes: the folds excite the throat, its resonators shape the sound, the finish makes it a call.
    template <typename Output>
    HWY_INLINE void render (const BankFrame&, MF releasing, int32_t length, MF& alive, MF& ended, Output&& output)
    {
        VF out[longestSegment];
        excite (length, alive, out);

        // The throat's six resonators over the excitation, in place. Written out here: as a function
        // of its own, it compiles to about 1 % more instructions in the AVX2 kernel.
        const DF d;
        for (int32_t k = 0; k < length; ++k)
        {
            const VF excitation = out[k];
            VF y = hn::Zero (d);
            for (int j = 0; j < 6; ++j)
            {
                const VF b = bandPass (excitation, a1[j], a2[j], a3[j], s1[j], s2[j]);
                // The nasal anti-resonance is subtracted.
                y = j == 4 ? hn::NegMulAdd (b, kGain[j], y) : hn::MulAdd (b, kGain[j], y);
            }
            out[k] = y;
        }

        finish.run (out, length, [&] (int32_t) { return flutter(); }, releasing, alive, ended, output);
        dropPitchOnRelease (releasing, length);
    }

    // The two folds and the breath noise: the excitation of every sample into out.
    HWY_INLINE void excite (int32_t length, MF alive, VF* out)
    {
        const DF d;
        const VF one = hn::Set (d, 1.0f);
        const VF two = hn::Set (d, 2.0f);

        // Most stretches of a low note pass no wrap of either fold.
        const VF push = hn::Abs (noiseFm);
        const bool plain1 = clearOfWrap (phase1, inc0, incTarget0, push, length, alive);
        const bool plain2 = clearOfWrap (phase2, inc1, incTarget1, hn::Mul (hn::Set (d, secondFoldPush), push), length, alive);

        for (int32_t k = 0; k < length; ++k)
        {
            const VF glide = hn::Set (d, foldPitchGlide);
            inc0 = hn::Add (inc0, hn::Mul (hn::Sub (incTarget0, inc0), glide));
            inc1 = hn::Add (inc1, hn::Mul (hn::Sub (incTarget1, inc1), glide));

            noise = hn::Add (noise, hn::Mul (hn::Sub (drawUniform (rng), noise), noiseCoef));
            const VF nm = hn::Mul (noise, noiseFm);

            const VF saw1 = plain1 ? hn::MulSub (two, phase1, one) : bandLimitedSaw (phase1, inc0);
            const VF saw2 = plain2 ? hn::MulSub (two, phase2, one) : bandLimitedSaw (phase2, inc1);
            const MF toggled = hn::RebindMask (d, hn::Ne (pulse, hn::Zero (DI())));
            const VF level1 = hn::IfThenElse (toggled, hn::Sub (one, shimmer), one);

            // The noise pushes the two folds' frequencies in opposite directions.
            phase1 = hn::Add (phase1, hn::Mul (inc0, hn::Add (one, nm)));
            const MF wrapped1 = hn::Ge (phase1, one);
            phase1 = hn::IfThenElse (wrapped1, hn::Sub (phase1, one), phase1);
            pulse = hn::Xor (pulse, hn::IfThenElseZero (hn::RebindMask (DI(), wrapped1), hn::Set (DI(), 1)));
            phase2 = hn::Add (phase2, hn::Mul (inc1, hn::Sub (one, hn::Mul (hn::Set (d, secondFoldPush), nm))));
            phase2 = hn::IfThenElse (hn::Ge (phase2, one), hn::Sub (phase2, one), phase2);

            // Aspiration is loudest while the folds are open.
            const VF open = hn::IfThenElse (hn::Lt (phase1, hn::Set (d, foldsOpenUntil)), one, hn::Set (d, closedFoldsAspiration));
            const VF breathNoise = hn::Mul (hn::Mul (drawUniform (rng), aspiration), open);
            out[k] = hn::MulAdd (hn::Set (d, foldLevel), hn::MulAdd (level1, saw1, saw2), breathNoise);
        }
    }

    // The flutter's next sample: what scales the throat's sound on its way into the saturation.
    HWY_INLINE VF flutter()
    {
        const DF d;
        const VF one = hn::Set (d, 1.0f);
        const VF half = hn::Set (d, 0.5f);
        tremoloPhase = hn::Add (tremoloPhase, tremoloStep);
        tremoloPhase = hn::IfThenElse (hn::Ge (tremoloPhase, one), hn::Sub (tremoloPhase, one), tremoloPhase);
        turn (tremoloCosine, tremoloSine, tremoloTurnCosine, tremoloTurnSine);
        return hn::NegMulAdd (tremoloDepth, hn::MulAdd (half, tremoloSine, half), one);
    }

    // The release's pitch drop follows its own progress, which no sample feeds back into.
    HWY_INLINE void dropPitchOnRelease (MF releasing, int32_t length)
    {
        const DF d;
        if (hn::AllFalse (d, releasing))
            return;
        const VF one = hn::Set (d, 1.0f);
        const VF releaseStep = hn::Sub (one, finish.releaseFactor);
        VF progress = releaseProgress;
        for (int32_t k = 0; k < length; ++k)
            progress = hn::Add (progress, hn::Mul (releaseStep, hn::Sub (one, progress)));
        releaseProgress = hn::IfThenElse (releasing, progress, releaseProgress);
    }
};

uint32_t RenderSynthetic (SyntheticLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples)
{
    return renderLanes<SyntheticKernel> (lanes, frame, left, right, numSamples,
                                         [] (SyntheticLanes& L, int32_t base, const BankFrame& F, MF tick) { tickSynthetic (L, base, F, tick); });
}

int32_t VectorLanes()
{
    return static_cast<int32_t> (hn::Lanes (DF()));
}

#else

uint32_t RenderSynthetic (SyntheticLanes&, const BankFrame&, float*, float*, int32_t) { return 0; }
int32_t VectorLanes() { return 0; }

#endif
} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pig::bank
{
HWY_EXPORT (RenderSynthetic);
HWY_EXPORT (VectorLanes);

uint32_t renderSynthetic (SyntheticLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples) noexcept
{
    return PIG_DYNAMIC_DISPATCH_AVX512 (RenderSynthetic) (lanes, frame, left, right, numSamples);
}

int32_t vectorLanes() noexcept
{
    return PIG_DYNAMIC_DISPATCH_AVX512 (VectorLanes)();
}

void drawBreath (SyntheticLanes& L, int32_t lane, float breath) noexcept
{
    scheduleCallBreath (L.phraseTime[lane], L.nextBreath[lane], L.releasing[lane] != 0, breath, L.rng[lane]);
}

void drawJitter (SyntheticLanes& L, int32_t lane, int32_t jitterTicks) noexcept
{
    L.jitterTarget[lane] = draw (L.rng[lane]);
    L.jitterCountdown[lane] = jitterTicks;
}
} // namespace pig::bank
#endif
