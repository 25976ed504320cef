// The recorded pig's bank kernel: pig::SampleVoice for every lane of a vector at once. Highway
// compiles this file once per SIMD target; the best proven one the processor runs is chosen at run
// time.
//
// Read positions, loop bookkeeping, the comb's timing, breaths and envelopes are the same operations
// in the same order as in pig::SampleVoice, in double precision where it has them; only between loop
// ends is each read's fraction taken in single precision from a whole sample, a few millionths of a
// sample away. What colours the sound per sample (tanh, the crossfade's sine and cosine, the
// sawtooth's partials, the nasal resonance's tangent, the loudness's square root) comes from vector
// maths a few units in the last place away.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "voices/bank/SampleBankKernel.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/highway.h>

#include "voices/bank/BankKernel-inl.h"
#include "voices/bank/RecordingReads-inl.h"
#include "voices/exact/Random.h"
#include "voices/exact/RecordingShape.h"
#include "voices/exact/SampleVoice.h"
#include "voices/simd/CLibraryMath-inl.h"
#include "voices/simd/ProvenTargets.h"
#include "voices/simd/Transpose-inl.h"

HWY_BEFORE_NAMESPACE();
namespace pig
{
namespace HWY_NAMESPACE
{
#if HWY_TARGET != HWY_SCALAR

// The comb's runs are turned in squares as wide as a vector, or half one of sixteen lanes.
using DS = hn::CappedTag<float, 8>;
using VS = hn::Vec<DS>;
constexpr size_t squareWidth = hn::MaxLanes (DS());

// Row i of every square as one vector, and a vector back into row i of every square.
template <size_t squares>
HWY_INLINE VF joinedRow (const VS (&rows)[squares][squareWidth], size_t i)
{
    if constexpr (squares == 1)
        return rows[0][i];
    else
        return hn::Combine (DF(), rows[1][i], rows[0][i]);
}

template <size_t squares, class V>
HWY_INLINE void splitRow (V v, VS (&rows)[squares][squareWidth], size_t i)
{
    if constexpr (squares == 1)
    {
        rows[0][i] = v;
    }
    else
    {
        rows[0][i] = hn::LowerHalf (DS(), v);
        rows[1][i] = hn::UpperHalf (DS(), v);
    }
}

// pig::SampleVoice::updateControl for the lanes in tick; a breath moves a lane's position back to the start.
HWY_NOINLINE void tickSample (SampleLanes& L, int32_t base, const BankFrame& F, const MF tick)
{
    const DF d;
    const auto& c = F.controls;
    const VF zero = hn::Zero (d);
    const VF one = hn::Set (d, 1.0f);
    const VF dt = hn::Set (d, F.dt);
    const MF releasing = flagsOf (L.releasing, base);

    VF phraseTime = hn::IfThenElse (tick, hn::Add (load (L.phraseTime, base), dt), load (L.phraseTime, base));
    VF nextBreath = load (L.nextBreath, base);
    store (phraseTime, L.phraseTime, base);

    if (c.breath < minimumBreath)
    {
        nextBreath = hn::IfThenZeroElse (tick, nextBreath);
    }
    else
    {
        const MF scheduled = hn::And (tick, hn::Or (hn::Le (nextBreath, zero),
                                                    hn::AndNot (releasing, hn::Ge (phraseTime, nextBreath))));
        if (! hn::AllFalse (d, scheduled))
        {
            forEachLane (scheduled, base, [&] (int32_t lane) { bank::drawBreath (L, lane, c.breath, L.position[lane]); });
            phraseTime = load (L.phraseTime, base);
            nextBreath = load (L.nextBreath, base);
        }
    }
    store (nextBreath, L.nextBreath, base);
    storeWhere (tick, gateTargetOf (nextBreath, phraseTime, releasing), L.gateTarget, base);
    storeWhere (tick, hn::Set (d, F.breathGateCoef), L.gateCoef, base);

    VF vibratoPhase = hn::Add (load (L.vibratoPhase, base), hn::Mul (hn::Set (d, recordingVibratoRate), dt));
    vibratoPhase = hn::IfThenElse (hn::Ge (vibratoPhase, one), hn::Sub (vibratoPhase, one), vibratoPhase);
    storeWhere (tick, vibratoPhase, L.vibratoPhase, base);

    // The modulation wheel's vibrato; without the wheel it adds exactly nothing.
    VF pitch = hn::Add (load (L.keyPitch, base), load (L.pitchBend, base));
    const VF modWheel = modWheelOf (L, base, F);
    if (! hn::AllTrue (d, hn::Eq (modWheel, zero)))
        pitch = hn::Add (pitch, hn::Mul (hn::Mul (hn::Set (d, wheelVibratoDepth), modWheel),
                                         clib::sinf (d, hn::Mul (hn::Set (d, twoPi), vibratoPhase))));
    const VF speed = hn::Mul (hn::Set (d, F.ageSpeed), load (L.speedRatio, base));
    const MF afresh = tangentsAfresh (tick, L.tangentsUntilAfresh, base);

    // What follows from the pitch and the playback speed alone is worked out again only in the lanes
    // where either moved since (a held note without wheels keeps them): the same numbers.
    const MF retune = hn::And (tick, hn::Not (hn::And (hn::Eq (pitch, load (L.tunedPitch, base)), hn::Eq (speed, load (L.tunedSpeed, base)))));
    if (! hn::AllFalse (d, retune))
    {
        const VF f0 = frequencyOf (pitch);
        const VF rate = hn::Set (d, F.sampleRate);
        storeWhere (retune, hn::Div (f0, rate), L.subStep, base);

        const VF period = hn::Div (rate, f0);
        storeWhere (retune,
                    hn::Min (hn::Max (hn::Sub (period, hn::Set (d, combLowPassDelay)), hn::Set (d, shortestCombDelay)), hn::Set (d, longestCombDelay)),
                    L.delayTarget, base);
        // The comb rings down in the same time at any pitch.
        const VF feedback = clib::expf (d, hn::Div (hn::Neg (period), hn::Set (d, combRingTime * F.sampleRate)));
        storeWhere (retune, hn::Min (feedback, hn::Set (d, mostCombFeedback)), L.feedback, base);

        // Playback speed in double, from the single-precision speed, as the exact voice has it.
        const DD dd;
        const Doubles speedD = { hn::PromoteTo (dd, hn::LowerHalf (speed)), hn::PromoteTo (dd, hn::UpperHalf (DH(), speed)) };
        const Doubles regionRate = loadDoubles (L.regionRate, base);
        const VD outputRate = hn::Set (dd, static_cast<double> (F.sampleRate));
        const Doubles step = { hn::Div (hn::Mul (regionRate.lo, speedD.lo), outputRate), hn::Div (hn::Mul (regionRate.hi, speedD.hi), outputRate) };
        storeDoubles (select (toDoubleMask (retune), step, loadDoubles (L.step, base)), L.step, base);

        const VF throat = load (L.throat, base);
        const VF nasalHigh = hn::Mul (hn::Set (d, nasalHarmonic), f0);
        const VF nasalLow = hn::Mul (hn::Set (d, nasalFrequency), throat);
        const VF nasal = hn::IfThenElse (hn::Lt (nasalLow, nasalHigh), nasalHigh, nasalLow);
        tuneResonator (retune, afresh, nasal, hn::Set (d, recordedNasalDamping), F.sampleRate, L.tunedArgument, L.tangent, L.a1, L.a2,
                       L.a3, base);

        storeWhere (retune, pitch, L.tunedPitch, base);
        storeWhere (retune, speed, L.tunedSpeed, base);
    }
    resetOscillator (tick, L.subPhase, load (L.subStep, base), L.subSine, L.subCosine, L.subTurnSine, L.subTurnCosine, L.subTurnStep, base);
    storeWhere (tick, hn::Set (d, F.followerAttack), L.followerAttack, base);
    storeWhere (tick, hn::Set (d, F.followerRelease), L.followerRelease, base);
    storeWhere (tick, hn::Set (d, recordedNasalGainPerSnout * c.snout), L.resonatorGain, base);

    storeWhere (tick, hn::Set (d, F.attackStep), L.attackStep, base);
    storeWhere (tick, hn::Set (d, F.releaseFactor), L.releaseFactor, base);
    storeWhere (tick, hn::Set (d, F.sampleMeanSquareCoef), L.meanSquareCoef, base);
    storeWhere (tick, load (L.nextDrive, base), L.drive, base);
    storeWhere (tick, load (L.nextDriveInverse, base), L.driveInverse, base);
}

struct SampleKernel
{
    VI countdown, writeIndex, offset, lastPair, combBase; // writeIndex stays inside the line, as the exact voice's
    Doubles position, step, loopStart, loopEnd, crossfade;
    Doubles fadeStart, restart, span; // of the loop, fixed for the note
    // How far the crossfade's second read lies behind the first, fadeStart - loopStart, as whole
    // samples and a fraction below one.
    VI fadeBackWhole;
    VF fadeBackFraction;
    DoubleMask fades;
    VF delay, delayTarget, feedback, combPrev, inX1, inY1, subLevel, subPhase, subStep;
    VF follower, followerAttack, followerRelease, s1, s2, a1, a2, a3, resonatorGain;
    VF subSine, subCosine, subTurnSine, subTurnCosine;
    Finish finish;

    HWY_INLINE void loadFrom (const SampleLanes& L, int32_t base)
    {
        const DI di;
        countdown = hn::Load (di, L.controlCountdown.v + base);
        writeIndex = hn::Load (di, L.writeIndex.v + base);
        offset = hn::Load (di, L.dataOffset.v + base);
        lastPair = hn::Max (hn::Sub (hn::Load (di, L.length.v + base), hn::Set (di, 2)), hn::Zero (di));
        combBase = hn::Mul (hn::Iota (di, base), hn::Set (di, SampleVoice::delayLineSize));
        loopStart = loadDoubles (L.loopStart, base);
        loopEnd = loadDoubles (L.loopEnd, base);
        crossfade = loadDoubles (L.crossfade, base);
        fadeStart = loopEnd - crossfade;
        restart = loopStart + crossfade;
        span = loopEnd - restart;
        const Doubles back = fadeStart - loopStart;
        fadeBackWhole = toInts (back);
        fadeBackFraction = toFloats (back - toDoubles (fadeBackWhole));
        const MI roundedUp = hn::RebindMask (di, hn::Ge (fadeBackFraction, hn::Set (DF(), 1.0f)));
        fadeBackWhole = hn::IfThenElse (roundedUp, hn::Add (fadeBackWhole, hn::Set (di, 1)), fadeBackWhole);
        fadeBackFraction = hn::IfThenZeroElse (hn::RebindMask (DF(), roundedUp), fadeBackFraction);
        fades = { hn::Gt (crossfade.lo, hn::Zero (DD())), hn::Gt (crossfade.hi, hn::Zero (DD())) };
        delay = load (L.delay, base);
        combPrev = load (L.combPrev, base);
        inX1 = load (L.inX1, base);
        inY1 = load (L.inY1, base);
        subLevel = load (L.subLevel, base);
        subPhase = load (L.subPhase, base);
        follower = load (L.follower, base);
        s1 = load (L.s1, base);
        s2 = load (L.s2, base);
        finish.loadState (L.meanSquare, L.envelope, L.gate, L.dcX1, L.dcY1, L.outputGain, base);
        loadControls (L, base);
    }

    // What a control update sets or resets; a breath may also have moved the read position.
    HWY_INLINE void loadControls (const SampleLanes& L, int32_t base)
    {
        position = loadDoubles (L.position, base);
        step = loadDoubles (L.step, base);
        delayTarget = load (L.delayTarget, base);
        feedback = load (L.feedback, base);
        subStep = load (L.subStep, base);
        followerAttack = load (L.followerAttack, base);
        followerRelease = load (L.followerRelease, base);
        a1 = load (L.a1, base);
        a2 = load (L.a2, base);
        a3 = load (L.a3, base);
        resonatorGain = load (L.resonatorGain, base);
        subSine = load (L.subSine, base);
        subCosine = load (L.subCosine, base);
        subTurnSine = load (L.subTurnSine, base);
        subTurnCosine = load (L.subTurnCosine, base);
        finish.loadControls (L, base);
    }

    HWY_INLINE void storeTo (SampleLanes& L, int32_t base) const
    {
        const DI di;
        hn::Store (countdown, di, L.controlCountdown.v + base);
        hn::Store (writeIndex, di, L.writeIndex.v + base);
        storeDoubles (position, L.position, base);
        store (delay, L.delay, base);
        store (combPrev, L.combPrev, base);
        store (inX1, L.inX1, base);
        store (inY1, L.inY1, base);
        store (subPhase, L.subPhase, base);
        store (follower, L.follower, base);
        store (s1, L.s1, base);
        store (s2, L.s2, base);
        store (subSine, L.subSine, base);
        store (subCosine, L.subCosine, base);
        finish.storeState (L.meanSquare, L.envelope, L.gate, L.dcX1, L.dcY1, base);
    }

    // Over most stretches each lane's comb reads, and then writes, a run of neighbouring samples that
    // the stretch's writes do not reach: then they go as a few loads and stores per lane, turned
    // between lanes and samples, instead of a load per lane and sample. Whether the stretch is one of
    // them: whole blocks of a square's width (the runs are turned as squares of at most eight lanes),
    // taps one after the other (each sample's tap less its sample number, lowest and highest over the
    // stretch, are the same), no lane's writes wrapping round its line, and in every sounding lane
    // the reads neither wrapping nor meeting the writes.
    HWY_INLINE bool combRunsApart (MF alive, int32_t length, VI first, VI lowestLead, VI highestLead) const
    {
        const DF d;
        const DI di;
        if (length % static_cast<int32_t> (hn::Lanes (DS())) != 0)
            return false;
        const VI runEnd = hn::Add (writeIndex, hn::Set (di, length));
        if (! hn::AllFalse (di, hn::Gt (runEnd, hn::Set (di, SampleVoice::delayLineSize))))
            return false;
        MI apart = hn::Eq (lowestLead, highestLead);
        apart = hn::And (apart, hn::Lt (hn::Add (first, hn::Set (di, length)), hn::Set (di, SampleVoice::delayLineSize)));
        apart = hn::And (apart, hn::Or (hn::Lt (hn::Add (first, hn::Set (di, length)), writeIndex),
                                        hn::Gt (first, hn::Sub (runEnd, hn::Set (di, 1)))));
        return hn::AllFalse (d, hn::AndNot (hn::RebindMask (d, apart), alive));
    }

    // The comb over a stretch whose runs lie apart (combRunsApart), a block of a square's width at a
    // time: each lane's run of first taps and of second taps is loaded and turned into one vector of
    // lanes per sample, rung, and what the line takes in turned back and stored as a run per lane.
    // A vector of sixteen lanes is turned as two squares of eight, its halves. Lanes that do not
    // sound read and write runs of their own line too, so no lane needs a test.
    template <typename Ring>
    HWY_INLINE void ringWindows (const BankFrame& F, int32_t length, VI first, Ring&& ring) const
    {
        const DS ds;
        constexpr size_t width = squareWidth;
        constexpr size_t squares = hn::MaxLanes (DF()) / width;
        alignas (64) int32_t line[hn::MaxLanes (DF())], from[hn::MaxLanes (DF())], to[hn::MaxLanes (DF())];
        hn::Store (combBase, DI(), line);
        hn::Store (first, DI(), from);
        hn::Store (writeIndex, DI(), to);
        for (int32_t block = 0; block < length; block += static_cast<int32_t> (width))
        {
            VS firstTaps[squares][width], secondTaps[squares][width], written[squares][width];
            for (size_t q = 0; q < squares; ++q)
            {
                for (size_t i = 0; i < width; ++i)
                {
                    const size_t lane = q * width + i;
                    const float* run = F.comb + line[lane] + from[lane] + block;
                    firstTaps[q][i] = hn::LoadU (ds, run);
                    secondTaps[q][i] = hn::LoadU (ds, run + 1);
                }
                transposeSquare (ds, firstTaps[q]);
                transposeSquare (ds, secondTaps[q]);
            }
            for (size_t i = 0; i < width; ++i)
                splitRow (ring (block + static_cast<int32_t> (i), joinedRow (firstTaps, i), joinedRow (secondTaps, i)), written, i);
            for (size_t q = 0; q < squares; ++q)
            {
                transposeSquare (ds, written[q]);
                for (size_t i = 0; i < width; ++i)
                {
                    const size_t lane = q * width + i;
                    hn::StoreU (written[q][i], ds, F.comb + line[lane] + to[lane] + block);
                }
            }
        }
    }

    // The crossfade over a stretch: its cosine and sine, their turn per sample, the lanes that faded
    // at the sample before.
    struct Fade
    {
        VF cosine, sine, turnCosine, turnSine;
        MF was;
        bool turnReady = false;
    };

    // Equal-power crossfade into the loop start over the loop's last stretch, for s read at index and
    // fraction in the lanes in fading. Its angle grows by the same amount every sample, so its cosine
    // and sine are turned on; a lane entering the fade, or in it at the start of a stretch, takes them
    // from the angle itself, share () of the way through the fade.
    template <typename Share>
    HWY_INLINE VF crossfaded (const BankFrame& F, Fade& fade, MF fading, VF s, VI index, VF fraction, Share&& share) const
    {
        const DF d;
        const DI di;
        const VF one = hn::Set (d, 1.0f);
        if (! hn::AllFalse (d, fading))
        {
            if (! fade.turnReady)
            {
                const VF turnTurns = hn::Mul (toFloats ({ hn::Div (step.lo, crossfade.lo), hn::Div (step.hi, crossfade.hi) }),
                                              hn::Set (d, 0.25f));
                sineAndCosine (turnTurns, fade.turnSine, fade.turnCosine);
                fade.turnReady = true;
            }
            turn (fade.cosine, fade.sine, fade.turnCosine, fade.turnSine);

            const MF entering = hn::AndNot (fade.was, fading);
            if (! hn::AllFalse (d, entering))
            {
                VF sine, cosine;
                sineAndCosine (hn::Mul (share(), hn::Set (d, 0.25f)), sine, cosine);
                fade.cosine = hn::IfThenElse (entering, cosine, fade.cosine);
                fade.sine = hn::IfThenElse (entering, sine, fade.sine);
            }

            // The same distance past the loop's start: fadeBack behind the position, in floats, as
            // only the fraction's last places differ from the exact voice's double sum.
            const MF borrow = hn::Lt (fraction, fadeBackFraction);
            const VF fraction2 = hn::Add (hn::Sub (fraction, fadeBackFraction), hn::IfThenElseZero (borrow, one));
            const VI index2 = hn::Add (hn::Sub (index, fadeBackWhole), hn::VecFromMask (di, hn::RebindMask (di, borrow)));
            const VF s2 = readRecording (F.recordings, offset, lastPair, index2, fraction2);
            s = hn::IfThenElse (fading, hn::Add (hn::Mul (s, fade.cosine), hn::Mul (fade.sine, s2)), s);
        }
        fade.was = fading;
        return s;
    }

    // One sample of the recording as pig::SampleVoice reads it, its position kept in double precision
    // and moved on, round the loop where it reaches the loop's end.
    HWY_INLINE VF readExactly (const BankFrame& F, Fade& fade, MF alive)
    {
        const DF d;
        const DD dd;
        const VI index = toInts (position);
        const VF fraction = toFloats (position - toDoubles (index));
        const MF fading = hn::And (alive, toFloatMask (fades & atLeast (position, fadeStart)));
        const VF s = crossfaded (F, fade, fading, readRecording (F.recordings, offset, lastPair, index, fraction), index, fraction, [&] {
            const Doubles into = position - fadeStart;
            return toFloats ({ hn::Min (hn::Div (into.lo, crossfade.lo), hn::Set (dd, 1.0)),
                               hn::Min (hn::Div (into.hi, crossfade.hi), hn::Set (dd, 1.0)) });
        });

        const Doubles advanced = position + step;
        const DoubleMask pastEnd = atLeast (advanced, loopEnd);
        position = advanced;
        if (! hn::AllFalse (d, hn::And (alive, toFloatMask (pastEnd))))
        {
            fade.was = hn::AndNot (toFloatMask (pastEnd), fade.was);
            const Doubles excess = advanced - loopEnd;
            position = select (pastEnd, restart + excess, advanced);

            // A jump past the whole loop (tiny loops, fast playback) is rare: those lanes take the exact path.
            const MF far = hn::And (alive, toFloatMask (pastEnd & atLeast (excess, span)));
            if (! hn::AllFalse (d, far))
            {
                Lanes<double> from, to, ls, le, xf;
                storeDoubles (advanced, from, 0);
                storeDoubles (position, to, 0);
                storeDoubles (loopStart, ls, 0);
                storeDoubles (loopEnd, le, 0);
                storeDoubles (crossfade, xf, 0);
                forEachLane (far, 0, [&] (int32_t i) { to[i] = wrapIntoLoop (from[i], ls[i], le[i], xf[i]); });
                position = loadDoubles (to, 0);
            }
        }
        return s;
    }

    // How many of the next samples, at most most, no sounding lane reaches the loop's end in: a whole
    // step short of it, so that rounding never matters.
    HWY_INLINE int32_t beforeLoopEnd (MF alive, int32_t most) const
    {
        const DD dd;
        const Doubles left = loopEnd - position;
        const Doubles samples = { hn::Div (left.lo, step.lo), hn::Div (left.hi, step.hi) };
        const DoubleMask sounding = toDoubleMask (alive);
        const VD far = hn::Set (dd, static_cast<double> (most + 1));
        const VD fewest = hn::Min (hn::IfThenElse (sounding.lo, samples.lo, far), hn::IfThenElse (sounding.hi, samples.hi, far));
        const double whole = std::floor (hn::GetLane (hn::MinOfLanes (dd, fewest)));
        return whole >= 1.0 ? static_cast<int32_t> (std::min (whole - 1.0, static_cast<double> (most))) : 0;
    }

    // count samples of the recording in which no sounding lane reaches the loop's end: each lane's
    // reads lie a whole number of samples and a fraction past where it stands at the first, so only
    // that fraction and the steps after it are worked out, in single precision (a few millionths of a
    // sample from the exact voice's double sums, 2e-5 at the fastest playback). The positions
    // themselves go on in double.
    HWY_INLINE void readRun (const BankFrame& F, Fade& fade, MF alive, VF* recording, int32_t count)
    {
        const DF d;
        const VI start = toInts (position);
        const Doubles startD = toDoubles (start);
        const VI startLess = hn::Sub (start, wholeBits (hn::Zero (d)));
        const VF startFraction = toFloats (position - startD);
        const VF stepF = toFloats (step);
        const VF fadeAt = toFloats (fadeStart - startD);
        const MF fadingLanes = hn::And (alive, toFloatMask (fades));
        const VF crossfadeF = toFloats (crossfade);
        for (int32_t k = 0; k < count; ++k)
        {
            const VF past = hn::MulAdd (hn::Set (d, static_cast<float> (k)), stepF, startFraction);
            const VF whole = wholePart (past);
            const VF fraction = hn::Sub (past, whole);
            const VI index = hn::Add (wholeBits (whole), startLess);
            const MF fading = hn::And (fadingLanes, hn::Ge (past, fadeAt));
            recording[k] = crossfaded (F, fade, fading, readRecording (F.recordings, offset, lastPair, index, fraction), index, fraction,
                                       [&] { return hn::Min (hn::Div (hn::Sub (past, fadeAt), crossfadeF), hn::Set (d, 1.0f)); });
            position = position + step;
        }
    }

    // pig::SampleVoice::nextSample for length samples without a control update, stage by stage as the
    // voice goes: the recording is read round its loop, rings the comb at the key, is blended by "tune"
    // with the comb and a sawtooth, passes the nasal resonance, and the finish makes it a call.
    template <typename Output>
    HWY_INLINE void render (const BankFrame& F, MF releasing, int32_t length, MF& alive, MF& ended, Output&& output)
    {
        VF recording[longestSegment], ringing[longestSegment], out[longestSegment];
        playRecording (F, alive, length, recording);
        ringComb (F, alive, length, recording, ringing);
        blendByTune (F, length, recording, ringing, out);
        resonate (length, out);
        finish.run (out, length, [] (int32_t) { return hn::Set (DF(), 1.0f); }, releasing, alive, ended, output);
    }

    // Runs of samples read in single precision, each up to a sample where some lane may reach the
    // loop's end, which is read exactly.
    HWY_INLINE void playRecording (const BankFrame& F, MF alive, int32_t length, VF* recording)
    {
        const DF d;
        const VF one = hn::Set (d, 1.0f);
        Fade fade { one, hn::Zero (d), one, hn::Zero (d), hn::Lt (one, hn::Zero (d)) };
        for (int32_t k = 0; k < length;)
        {
            const int32_t run = beforeLoopEnd (alive, length - k);
            readRun (F, fade, alive, recording + k, run);
            k += run;
            if (k < length)
                recording[k++] = readExactly (F, fade, alive);
        }
    }

    // The recording into the comb that rings at the key; ringing takes the comb's output.
    HWY_INLINE void ringComb (const BankFrame& F, MF alive, int32_t length, const VF* recording, VF* ringing)
    {
        const DF d;
        const DI di;

        // The delay glides on by itself, so every sample's taps come first.
        const VI mask = hn::Set (di, SampleVoice::delayLineSize - 1);
        VI taps[longestSegment];
        VF fractions[longestSegment];
        VI lowestLead = hn::Set (di, SampleVoice::delayLineSize), highestLead = hn::Set (di, -1);
        for (int32_t k = 0; k < length; ++k)
        {
            delay = hn::Add (delay, hn::Mul (hn::Sub (delayTarget, delay), hn::Set (d, combDelayGlide)));
            const VI at = hn::And (hn::Add (writeIndex, hn::Set (di, k)), mask);
            const VF r = hn::Add (hn::Sub (hn::ConvertTo (d, at), delay), hn::Set (d, static_cast<float> (SampleVoice::delayLineSize)));
            const VF whole = wholePart (r);
            fractions[k] = hn::Sub (r, whole);
            taps[k] = hn::And (wholeBits (whole), mask); // the line's length divides 2^23
            const VI lead = hn::Sub (taps[k], hn::Set (di, k));
            lowestLead = hn::Min (lowestLead, lead);
            highestLead = hn::Max (highestLead, lead);
        }

        // Comb read with linear interpolation, then its one-zero low-pass; returns what the line takes in.
        // Its sums are fused: the comb rings for long, but it is damped, so their rounding never
        // piles up beyond what the exact voice's own rounding does.
        const auto ring = [&] (int32_t k, VF c0, VF c1) {
            const VF c = hn::MulAdd (fractions[k], hn::Sub (c1, c0), c0);
            const VF lp = hn::MulAdd (hn::Set (d, combLowPassNow), c, hn::Mul (hn::Set (d, combLowPassBefore), combPrev));
            combPrev = c;

            const VF s = recording[k];
            inY1 = hn::MulAdd (hn::Set (d, recordingDcPole), inY1, hn::Sub (s, inX1));
            inX1 = s;
            ringing[k] = lp;
            return hn::MulAdd (lp, feedback, inY1);
        };

        if (combRunsApart (alive, length, taps[0], lowestLead, highestLead))
        {
            ringWindows (F, length, taps[0], ring);
        }
        else
        {
            for (int32_t k = 0; k < length; ++k)
            {
                // The two taps are neighbours except where the line wraps, once in 16384 samples.
                const VI tap = taps[k];
                VF c0, c1;
                if (hn::AllFalse (di, hn::Eq (tap, mask)))
                {
                    loadNeighbours (d, F.comb, hn::Add (combBase, tap), c0, c1);
                }
                else
                {
                    c0 = hn::GatherIndex (d, F.comb, hn::Add (combBase, tap));
                    c1 = hn::GatherIndex (d, F.comb, hn::Add (combBase, hn::And (hn::Add (tap, hn::Set (di, 1)), mask)));
                }
                hn::ScatterIndex (ring (k, c0, c1), d, F.comb, hn::Add (combBase, hn::And (hn::Add (writeIndex, hn::Set (di, k)), mask)));
            }
        }
        writeIndex = hn::And (hn::Add (writeIndex, hn::Set (di, length)), mask);
    }

    // The recording blended by "tune" with what is exactly in tune: the comb, and a sawtooth at the
    // key that follows the recording's loudness.
    HWY_INLINE void blendByTune (const BankFrame& F, int32_t length, const VF* recording, const VF* ringing, VF* out)
    {
        const DF d;
        const VF one = hn::Set (d, 1.0f);
        const VF t = hn::Set (d, std::min (std::max (F.controls.tune, 0.0f), 1.0f));

        // The sine partials of the note's sawtooth, by the Chebyshev recurrence from its sine and
        // cosine; partials that would alias are left out. The step holds still over the stretch, and
        // so does which partials sound.
        VF partialWeight[sawPartials];
        for (int n = 1; n <= sawPartials; ++n)
        {
            const MF audible = hn::Lt (hn::Mul (hn::Set (d, static_cast<float> (n)), subStep), hn::Set (d, highestCyclesPerSample));
            partialWeight[n - 1] = hn::IfThenElseZero (audible, hn::Set (d, 1.0f / static_cast<float> (n)));
        }

        // The mix of the recording, the comb and the sawtooth only sounds: its factors are taken
        // together once per stretch and its sums fused.
        const VF dryShare = hn::Sub (one, t);
        const VF combShare = hn::Mul (hn::Mul (hn::Set (d, combMakeUp), hn::Sub (one, feedback)), t);
        const VF sawShare = hn::Mul (hn::Mul (t, hn::Set (d, sawLevel)), subLevel);

        for (int32_t k = 0; k < length; ++k)
        {
            const VF s = recording[k];
            const VF level = hn::Abs (s);
            follower = hn::MulAdd (hn::Sub (level, follower), hn::IfThenElse (hn::Gt (level, follower), followerAttack, followerRelease),
                                   follower);

            subPhase = hn::Add (subPhase, subStep);
            subPhase = hn::IfThenElse (hn::Ge (subPhase, one), hn::Sub (subPhase, one), subPhase);
            turn (subCosine, subSine, subTurnCosine, subTurnSine);
            const VF twoCos = hn::Add (subCosine, subCosine);
            VF previous = hn::Zero (d);
            VF current = subSine;
            VF saw = hn::Mul (current, partialWeight[0]);
            for (int n = 2; n <= sawPartials; ++n)
            {
                const VF nextPartial = hn::MulSub (twoCos, current, previous);
                previous = current;
                current = nextPartial;
                saw = hn::MulAdd (current, partialWeight[n - 1], saw);
            }

            out[k] = hn::MulAdd (hn::Mul (follower, saw), sawShare, hn::MulAdd (ringing[k], combShare, hn::Mul (s, dryShare)));
        }
    }

    // The nasal resonance over the blend, in place.
    HWY_INLINE void resonate (int32_t length, VF* out)
    {
        const VF nasalGain = hn::Mul (hn::Set (DF(), recordedNasalDamping), resonatorGain);
        for (int32_t k = 0; k < length; ++k)
        {
            const VF m = out[k];
            out[k] = hn::MulAdd (bandPass (m, a1, a2, a3, s1, s2), nasalGain, m);
        }
    }
};

uint32_t RenderSamples (SampleLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples)
{
    return renderLanes<SampleKernel> (lanes, frame, left, right, numSamples,
                                      [] (SampleLanes& L, int32_t base, const BankFrame& F, MF tick) { tickSample (L, base, F, tick); });
}

int32_t SampleVectorLanes()
{
    return static_cast<int32_t> (hn::Lanes (DF()));
}

#else

uint32_t RenderSamples (SampleLanes&, const BankFrame&, float*, float*, int32_t) { return 0; }
int32_t SampleVectorLanes() { return 0; }

#endif
} // namespace HWY_NAMESPACE
} // namespace pig
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace pig::bank
{
HWY_EXPORT (RenderSamples);
HWY_EXPORT (SampleVectorLanes);

uint32_t renderSamples (SampleLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples) noexcept
{
    return PIG_DYNAMIC_DISPATCH_AVX512 (RenderSamples) (lanes, frame, left, right, numSamples);
}

int32_t sampleVectorLanes() noexcept
{
    return PIG_DYNAMIC_DISPATCH_AVX512 (SampleVectorLanes)();
}

void drawBreath (SampleLanes& L, int32_t lane, float breath, double& position) noexcept
{
    if (scheduleRecordingBreath (L.phraseTime[lane], L.nextBreath[lane], L.releasing[lane] != 0, breath, L.rng[lane]))
        position = 0.0;
}
} // namespace pig::bank
#endif
