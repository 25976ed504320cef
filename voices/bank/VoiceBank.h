#pragma once

#include "voices/bank/VoiceBankLanes.h"
#include "voices/exact/VoiceData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pig
{

struct Voice;
class SampleVoice;

// All sounding pigs rendered together, one voice per SIMD lane. A lane is loaded from an exact voice
// that has just been started, so every call begins exactly as the exact voice would; from then on the
// bank steps all lanes side by side with vector maths and adds them, panned, into the output.
// Everything is allocated by the constructor and setRecordings; nothing while playing.
class VoiceBank
{
public:
    static constexpr int32_t numLanes = bankLanes;

    VoiceBank();
    ~VoiceBank();

    // Copies the three regions' recordings into the bank's own memory, so every lane reads one block.
    void setRecordings (const SharedControls& shared);
    void setSampleRate (float rate) noexcept;

    // The lane for a call starting now: a silent one, in a vector whose sounding lanes take their
    // control updates on the same samples as the new call where there is one, else in an empty
    // vector. A vector runs a control update whenever any of its lanes is due, so calls that keep in
    // step share their updates. Vectors are as wide as the kernel that plays the call (recorded or
    // synthetic) has them. -1 only if every lane sounds.
    int32_t pickLane (bool recorded = false) const noexcept;

    void startSynthetic (int32_t lane, const Voice& started, float gainLeft, float gainRight) noexcept;
    // region: 0 grunt, 1 oink, 2 squeal, as given to setRecordings.
    void startSample (int32_t lane, const SampleVoice& started, int32_t region, float gainLeft, float gainRight) noexcept;
    void release (int32_t lane) noexcept;
    void silence (int32_t lane) noexcept;
    void setPitchBend (int32_t lane, float semitones) noexcept;
    // A sounding call's key tuned anew: its pitch and its recording's speed follow at the next control update.
    void retune (int32_t lane, float keyPitch) noexcept;
    // A held note's pressure gain (pig::NotePressure): the one its call starts at, and the one it
    // glides to. A call starts at 1 unless given another.
    void startPressure (int32_t lane, float gain) noexcept;
    void pressTo (int32_t lane, float gain) noexcept;
    // A call's own modulation wheel (MPE), which it follows instead of the one render () is given.
    void modulate (int32_t lane, float wheel) noexcept;
    bool isSounding (int32_t lane) const noexcept;

    // Adds numSamples of every sounding lane into left and right (right null: mono, at 0.42), with the
    // controls and mod wheel of this block (for the calls without a wheel of their own). Returns the
    // lanes whose call ended, one bit per lane.
    uint32_t render (const Controls& controls, float modWheel, float* left, float* right, int32_t numSamples) noexcept;

    // Read-only views for tests.
    const SyntheticLanes& syntheticLanes() const noexcept { return *synthetic; }
    const SampleLanes& sampleLanes() const noexcept { return *sampled; }

private:
    void refreshFrame (const Controls& controls, float modWheel) noexcept;
    bool updatesWithNewCall (int32_t lane) const noexcept;

    std::unique_ptr<SyntheticLanes> synthetic;
    std::unique_ptr<SampleLanes> sampled;
    std::vector<float> comb;       // one delay line of SampleVoice::delayLineSize per lane
    std::vector<float> recordings; // the recordings of the three regions, end to end
    SampleRegion regions[3];       // data pointing into recordings
    int32_t regionOffsets[3] = {};
    BankFrame frame;
    bool frameValid = false;
};

} // namespace pig
