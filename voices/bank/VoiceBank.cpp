/*
 * Keeps up to 32 calls sounding at once, each in a lane that belongs to either the synthetic or
 * the recorded arrays. A caller picks a lane, loads it from a started exact voice, and may then
 * bend, retune, press or release it while the two kernels step the lanes block by block. The
 * sample rate must be set before anything renders, and the recordings copied in before a recorded
 * call starts. Settings that belong to one call, such as its pressure and wheel, must follow the
 * start, which resets them. Values that depend only on knobs and rate sit in a shared frame,
 * refreshed before the kernels run.
 */
#include "voices/bank/VoiceBank.h"

#include "voices/bank/BankKernel.h"
#include "voices/exact/CallShape.h"
#include "voices/exact/NotePressure.h"
#include "voices/exact/RecordingShape.h"
#include "voices/exact/SampleVoice.h"
#include "voices/exact/Voice.h"
#include "voices/exact/VoiceStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pig
{
namespace
{
// NaN compares unequal to every number and to itself, so a "tuned to" field holding it can't match
// a newly computed value.
constexpr float notYetTuned = std::numeric_limits<float>::quiet_NaN();

bool sameControls (const Controls& a, const Controls& b) noexcept
{
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different. A
    // mismatch of that kind only costs one needless refresh of the frame.
    return std::memcmp (&a, &b, sizeof (Controls)) == 0;
}
} // namespace

VoiceBank::VoiceBank()
    : synthetic (std::make_unique<SyntheticLanes>()),
      sampled (std::make_unique<SampleLanes>()),
      // Past the last line, room for the runs a silent lane may read beyond the end of its own.
      comb (static_cast<size_t> (numLanes) * SampleVoice::delayLineSize + 64, 0.0f)
{
    // The kernels get a raw pointer, so comb must keep its size from here on; resizing it could
    // leave this pointer dangling.
    frame.comb = comb.data();
}

VoiceBank::~VoiceBank() = default;

// Allocates, so it is not for use while playing. Lanes already loaded keep the offset and length
// they were started with; the new offsets reach only calls started afterwards.
void VoiceBank::setRecordings (const SharedControls& shared)
{
    const SampleRegion* sources[3] = { &shared.grunt, &shared.oink, &shared.squeal };

    // Regions that share a recording share its copy, made for the first usable one of them.
    int owner[3];
    size_t total = 0;
    for (int i = 0; i < 3; ++i)
    {
        // Each region owns its copy until an earlier usable one with the same data pointer is
        // found. If grunt and squeal share a recording, owner becomes {0, 1, 0}, total counts two
        // lengths, and squeal later takes grunt's offset.
        owner[i] = i;
        for (int j = 0; j < i && owner[i] == i; ++j)
            if (sources[j]->isUsable() && sources[j]->data == sources[i]->data)
                owner[i] = j;
        if (owner[i] == i && sources[i]->isUsable())
            total += static_cast<size_t> (sources[i]->length);
    }

    // The kernel reads four floats from where a lane reads its pair, so two lie beyond the last pair.
    recordings.assign (total + 4, 0.0f);
    size_t used = 0;
    for (int i = 0; i < 3; ++i)
    {
        // An unusable region keeps its own fields with offset 0, and nothing is copied for it.
        regions[i] = *sources[i];
        regionOffsets[i] = 0;
        if (! sources[i]->isUsable())
            continue;

        if (owner[i] == i)
        {
            std::copy (sources[i]->data, sources[i]->data + sources[i]->length, recordings.begin() + static_cast<ptrdiff_t> (used));
            regionOffsets[i] = static_cast<int32_t> (used);
            used += static_cast<size_t> (sources[i]->length);
        }
        else
        {
            // An owner always has a lower index than the region sharing it, so its offset is
            // already final here.
            regionOffsets[i] = regionOffsets[owner[i]];
        }
        regions[i].data = recordings.data() + regionOffsets[i];
    }

    // The assign above may have moved the block, so the kernels' pointer is renewed each time.
    frame.recordings = recordings.data();
}

void VoiceBank::setSampleRate (float rate) noexcept
{
    // Written as a negation so that NaN is turned away along with zero and negative rates. An
    // unchanged rate leaves the tuning of sounding lanes alone.
    if (! (rate > 0.0f) || rate == frame.sampleRate)
        return;

    frame.sampleRate = rate;
    // The coefficients depend on the rate too, so the next block must work them out even if no
    // knob has moved.
    frameValid = false;

    // Everything tuned to the old rate is tuned again at each lane's next control update.
    for (int32_t lane = 0; lane < numLanes; ++lane)
    {
        for (auto& argument : synthetic->tunedArgument)
            argument[lane] = notYetTuned;
        sampled->tunedArgument[lane] = notYetTuned;
        sampled->tunedPitch[lane] = notYetTuned;
    }
}

namespace
{
// What both pigs' lanes take alike from a started voice. The voice was started with the knobs of
// this block, so its drive is current.
template <typename LanesType, typename VoiceType>
void copyShared (LanesType& L, int32_t lane, const VoiceType& v, float gainLeft, float gainRight) noexcept
{
    L.active[lane] = v.active ? 1 : 0;
    L.releasing[lane] = v.releasing ? 1 : 0;
    L.controlCountdown[lane] = v.controlCountdown;
    L.rng[lane] = v.rng;

    L.meanSquare[lane] = v.meanSquare;
    L.meanSquareCoef[lane] = v.meanSquareCoef;
    L.envelope[lane] = v.envelope;
    L.attackStep[lane] = v.attackStep;
    L.releaseFactor[lane] = v.releaseFactor;
    L.gate[lane] = v.gate;
    L.gateTarget[lane] = v.gateTarget;
    L.gateCoef[lane] = v.gateCoef;
    L.dcX1[lane] = v.dcX1;
    L.dcY1[lane] = v.dcY1;
    L.drive[lane] = v.drive;
    L.driveInverse[lane] = 1.0f / v.driveCeiling;
    // The refresh may return early when no knob has moved, so a new call has to bring its own next
    // drive; otherwise the one left by the lane's last call would stay.
    L.nextDrive[lane] = v.drive;
    L.nextDriveInverse[lane] = 1.0f / v.driveCeiling;
    L.outputGain[lane] = v.outputGain;

    L.note[lane] = static_cast<float> (v.note);
    L.keyPitch[lane] = v.keyPitch;
    L.velocity[lane] = v.velocity;
    L.pitchBend[lane] = v.pitchBend;
    L.phraseTime[lane] = v.phraseTime;
    L.nextBreath[lane] = v.nextBreath;
    L.vibratoPhase[lane] = v.vibratoPhase;
    L.tangentsUntilAfresh[lane] = 0;

    L.gainLeft[lane] = gainLeft;
    L.gainRight[lane] = gainRight;
    // Clears what the lane's last call left behind, which is why startPressure and modulate must
    // come after the start.
    L.pressure[lane] = 1.0f;
    L.pressureTarget[lane] = 1.0f;
    L.modWheel[lane] = -1.0f;
}
} // namespace

void VoiceBank::startSynthetic (int32_t lane, const Voice& v, float gainLeft, float gainRight) noexcept
{
    // A lane sounds in one kind at most. The countdown check and the merged result of render both
    // rely on this.
    sampled->active[lane] = 0;

    auto& L = *synthetic;
    copyShared (L, lane, v, gainLeft, gainRight);
    L.pulseToggle[lane] = v.pulseToggle ? 1 : 0;
    L.inc0[lane] = v.inc[0];
    L.inc1[lane] = v.inc[1];
    L.incTarget0[lane] = v.incTarget[0];
    L.incTarget1[lane] = v.incTarget[1];
    L.phase1[lane] = v.phase1;
    L.phase2[lane] = v.phase2;
    L.noise[lane] = v.noise;

    for (int j = 0; j < 6; ++j)
    {
        const auto& resonator = v.resonators[j];
        L.s1[j][lane] = resonator.s1;
        L.s2[j][lane] = resonator.s2;
        L.a1[j][lane] = resonator.a1;
        L.a2[j][lane] = resonator.a2;
        L.a3[j][lane] = resonator.a3;
        L.k[j][lane] = resonator.k;
        L.kGain[j][lane] = resonator.k * v.resonatorGain[j];
        L.tunedArgument[j][lane] = notYetTuned;
        L.tangent[j][lane] = notYetTuned;
    }

    L.tremoloPhase[lane] = v.tremoloPhase;
    L.releaseProgress[lane] = v.releaseProgress;

    L.noiseCoef[lane] = v.noiseCoef;
    L.noiseFm[lane] = v.noiseFm;
    L.shimmer[lane] = v.shimmer;
    L.aspiration[lane] = v.aspiration;
    L.tremoloStep[lane] = v.tremoloStep;
    L.tremoloDepth[lane] = v.tremoloDepth;
    L.tremoloTurnStep[lane] = notYetTuned;

    L.callType[lane] = v.callType;
    L.jitterCountdown[lane] = v.jitterCountdown;
    L.noteTime[lane] = v.noteTime;
    L.jitter[lane] = v.jitter;
    L.jitterTarget[lane] = v.jitterTarget;
    // Goes by the key number, not the tuning: key 54 gives 1 - 18 / 36 = 0.5.
    L.chest[lane] = chestShare (v.note);
    // For a grunt whose key and bend sum to 60, one unit in the last place is 2^-18 and the
    // glide's size is 3, so it settles after about 0.07 * ln(12 * 2^18) = 1.05 s.
    L.glideSettles[lane] = glideSettlesAfter (v.callType, v.keyPitch + v.pitchBend);

    L.throat[lane] = throatScale (v.controls.age, v.note);
}

void VoiceBank::startSample (int32_t lane, const SampleVoice& v, int32_t region, float gainLeft, float gainRight) noexcept
{
    synthetic->active[lane] = 0;

    auto& L = *sampled;
    copyShared (L, lane, v, gainLeft, gainRight);
    // A voice that did not start leaves the lane silent through the copied active flag. Its region
    // is only read past this point.
    if (! v.active)
        return;

    L.writeIndex[lane] = v.writeIndex;
    // The lane reads the bank's copy, so it takes the offset into that block, not the voice's own
    // data pointer.
    L.dataOffset[lane] = regionOffsets[region];
    L.length[lane] = regions[region].length;
    L.position[lane] = v.position;
    L.step[lane] = v.step;
    L.loopStart[lane] = v.loopStart;
    L.loopEnd[lane] = v.loopEnd;
    L.crossfade[lane] = v.crossfade;
    L.regionRate[lane] = static_cast<double> (v.region->sampleRate);
    L.delay[lane] = v.delay;
    L.delayTarget[lane] = v.delayTarget;
    L.feedback[lane] = v.feedback;
    L.combPrev[lane] = v.combPrev;
    L.inX1[lane] = v.inX1;
    L.inY1[lane] = v.inY1;
    L.subLevel[lane] = v.subLevel;
    L.subPhase[lane] = v.subPhase;
    L.subStep[lane] = v.subStep;
    L.follower[lane] = v.follower;
    L.followerAttack[lane] = v.followerAttack;
    L.followerRelease[lane] = v.followerRelease;
    L.s1[lane] = v.resonator.s1;
    L.s2[lane] = v.resonator.s2;
    L.a1[lane] = v.resonator.a1;
    L.a2[lane] = v.resonator.a2;
    L.a3[lane] = v.resonator.a3;
    L.resonatorGain[lane] = v.resonatorGain;
    L.subTurnStep[lane] = notYetTuned;

    L.baseFrequency[lane] = v.region->baseFrequency;
    L.speedRatio[lane] = speedRatioFor (v.keyPitch, v.region->baseFrequency);
    L.throat[lane] = throatScale (v.controls.age, v.note);
    L.tunedArgument[lane] = notYetTuned;
    L.tangent[lane] = notYetTuned;
    L.tunedPitch[lane] = notYetTuned;

    // The delay line still holds the lane's last call, which would ring on in the new one. Only
    // this lane's stretch is cleared, since its neighbours may be sounding.
    std::fill_n (comb.begin() + static_cast<ptrdiff_t> (lane) * SampleVoice::delayLineSize, SampleVoice::delayLineSize, 0.0f);
}

void VoiceBank::release (int32_t lane) noexcept
{
    // Both kinds are marked without asking which one sounds; the flag on the silent one is
    // overwritten when a call starts there.
    synthetic->releasing[lane] = 1;
    sampled->releasing[lane] = 1;
}

void VoiceBank::silence (int32_t lane) noexcept
{
    // Ends the call at once, without the release stage that release asks for.
    synthetic->active[lane] = 0;
    sampled->active[lane] = 0;
}

void VoiceBank::setPitchBend (int32_t lane, float semitones) noexcept
{
    // Where the glide stops counting depends on the pitch it is added to.
    synthetic->pitchBend[lane] = semitones;
    synthetic->glideSettles[lane] = glideSettlesAfter (synthetic->callType[lane], synthetic->keyPitch[lane] + semitones);
    sampled->pitchBend[lane] = semitones;
}

void VoiceBank::retune (int32_t lane, float keyPitch) noexcept
{
    if (synthetic->active[lane] != 0)
    {
        synthetic->keyPitch[lane] = keyPitch;
        // The settling time rests on the sum of key and bend, so it is renewed whenever either
        // changes.
        synthetic->glideSettles[lane] = glideSettlesAfter (synthetic->callType[lane], keyPitch + synthetic->pitchBend[lane]);
    }
    if (sampled->active[lane] != 0)
    {
        sampled->keyPitch[lane] = keyPitch;
        sampled->speedRatio[lane] = speedRatioFor (keyPitch, sampled->baseFrequency[lane]);
    }
}

void VoiceBank::startPressure (int32_t lane, float gain) noexcept
{
    // Gain and target are set together, so the call begins at this gain with no glide; pressTo
    // moves the target alone.
    synthetic->pressure[lane] = sampled->pressure[lane] = gain;
    synthetic->pressureTarget[lane] = sampled->pressureTarget[lane] = gain;
}

void VoiceBank::pressTo (int32_t lane, float gain) noexcept
{
    synthetic->pressureTarget[lane] = gain;
    sampled->pressureTarget[lane] = gain;
}

void VoiceBank::modulate (int32_t lane, float wheel) noexcept
{
    synthetic->modWheel[lane] = wheel;
    sampled->modWheel[lane] = wheel;
}

bool VoiceBank::isSounding (int32_t lane) const noexcept
{
    return synthetic->active[lane] != 0 || sampled->active[lane] != 0;
}

// A call starting now takes its first control update on its first sample, as does a sounding lane
// whose countdown has run down to 1.
bool VoiceBank::updatesWithNewCall (int32_t lane) const noexcept
{
    // Reads the countdown of whichever kind sounds. On a silent lane the number is a leftover, so
    // pickLane checks isSounding first.
    return (synthetic->active[lane] != 0 ? synthetic->controlCountdown[lane] : sampled->controlCountdown[lane]) <= 1;
}

int32_t VoiceBank::pickLane (bool recorded) const noexcept
{
    // At least 1, or the loop over the vectors would never advance.
    const int32_t width = std::max (recorded ? bank::sampleVectorLanes() : bank::vectorLanes(), 1);
    int32_t best = -1, bestScore = 0;
    for (int32_t first = 0; first < numLanes; first += width)
    {
        int32_t silent = -1, inStep = 0, outOfStep = 0;
        for (int32_t lane = first; lane < std::min (first + width, numLanes); ++lane)
        {
            // Keeps the first silent lane of the vector while the sounding ones are counted.
            if (! isSounding (lane))
                silent = silent < 0 ? lane : silent;
            else if (updatesWithNewCall (lane))
                ++inStep;
            else
                ++outOfStep;
        }
        if (silent < 0)
            continue;

        // In step only, then empty, then in step in part; fewer lanes out of step first.
        const int32_t rank = outOfStep == 0 ? (inStep > 0 ? 3 : 2) : (inStep > 0 ? 1 : 0);
        // A rank weighs 33, more than the lanes out of step can ever take away, so rank decides
        // first. An empty vector scores 2 * 33 + 32 + 1 = 99, and one partly in step with 5 lanes
        // out of step scores 33 + 27 + 1 = 61.
        const int32_t score = rank * (numLanes + 1) + (numLanes - outOfStep) + 1;
        // Any vector with a silent lane scores above 0, so -1 is left only when there is none. On
        // a tie the earlier vector stays.
        if (score > bestScore)
        {
            best = silent;
            bestScore = score;
        }
    }
    return best;
}

void VoiceBank::refreshFrame (const Controls& controls, float modWheel) noexcept
{
    // Set ahead of the early return, because the wheel can move while the knobs stand still.
    frame.modWheel = modWheel;
    if (frameValid && sameControls (controls, frame.controls))
        return;

    // Must be worked out before the new controls overwrite the old ones it compares with.
    const bool ageMoved = ! frameValid || controls.age != frame.controls.age;
    frame.controls = controls;
    frameValid = true;

    const float rate = frame.sampleRate;
    frame.dt = static_cast<float> (controlInterval) / rate;
    frame.breathGateCoef = breathGateCoefficientFor (rate);
    frame.attackStep = attackStepFor (controls.spike, rate);
    frame.releaseFactor = releaseFactorFor (controls.release, rate);
    frame.syntheticMeanSquareCoef = smoothingCoefficient (callLoudnessTime, rate);
    frame.noiseCoef = noiseCoefficientFor (rate);
    frame.sampleMeanSquareCoef = smoothingCoefficient (recordingLoudnessTime, rate);
    frame.followerAttack = smoothingCoefficient (followerAttackTime, rate);
    frame.followerRelease = smoothingCoefficient (followerReleaseTime, rate);
    frame.ageSpeed = ageSpeedFor (controls.age);
    frame.jitterTicks = jitterTicksFor (rate);
    frame.pressureCoef = pressureCoefficientFor (rate);

    for (int32_t lane = 0; lane < numLanes; ++lane)
    {
        // Silent lanes are passed over, since a start brings its own throat and drive.
        if (synthetic->active[lane] != 0)
        {
            auto& L = *synthetic;
            if (ageMoved)
                L.throat[lane] = throatScale (controls.age, static_cast<int32_t> (L.note[lane]));
            // A grunt at velocity 0.8, spike 0.5 and rough 0.4 gets 1 + 0.4 + 1 = 2.4. With no
            // negative input the drive is at least 1, so the tanh divided by below is never 0.
            L.nextDrive[lane] = callDriveFor (L.callType[lane], L.velocity[lane], controls.spike, controls.rough);
            L.nextDriveInverse[lane] = 1.0f / ::tanhf (L.nextDrive[lane]);
        }
        if (sampled->active[lane] != 0)
        {
            auto& L = *sampled;
            if (ageMoved)
                L.throat[lane] = throatScale (controls.age, static_cast<int32_t> (L.note[lane]));
            L.nextDrive[lane] = recordingDriveFor (controls.rough, L.velocity[lane], controls.spike);
            L.nextDriveInverse[lane] = 1.0f / ::tanhf (L.nextDrive[lane]);
        }
    }
}

uint32_t VoiceBank::render (const Controls& controls, float modWheel, float* left, float* right, int32_t numSamples) noexcept
{
    // With no samples or no rate yet, nothing is added to the output and no call is reported as
    // ended.
    if (numSamples <= 0 || ! (frame.sampleRate > 0.0f))
        return 0;

    refreshFrame (controls, modWheel);

    // The bitwise or runs both kernels whatever the first returns; a logical one would skip the
    // recorded lanes whenever a synthetic call ended.
    return bank::renderSynthetic (*synthetic, frame, left, right, numSamples)
         | bank::renderSamples (*sampled, frame, left, right, numSamples);
}

} // namespace pig
