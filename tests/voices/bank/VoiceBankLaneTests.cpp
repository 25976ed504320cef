#include "voices/bank/BankKernel.h"
#include "voices/bank/VoiceBank.h"
#include "voices/exact/CallShape.h"
#include "voices/exact/SampleVoice.h"
#include "voices/exact/Voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace
{
constexpr float rate = 48000.0f;

// A bank with a short looped recording for every region, so that it can play recorded calls too.
struct Bank
{
    std::vector<float> recording = std::vector<float> (4800);
    pig::SharedControls shared;
    pig::VoiceBank bank;

    Bank()
    {
        for (size_t i = 0; i < recording.size(); ++i)
            recording[i] = std::sin (0.05f * static_cast<float> (i));
        shared.grunt = shared.oink = shared.squeal = { recording.data(), static_cast<int32_t> (recording.size()), rate, 382.0f, 0.02f, 0.09f };
        bank.setRecordings (shared);
        bank.setSampleRate (rate);
    }
};

// Starts a call in the lane the bank picks, as a voice does.
int32_t startCall (Bank& b, int note, bool recorded)
{
    const int32_t lane = b.bank.pickLane (recorded);
    if (lane < 0)
        return lane;
    EXPECT_FALSE (b.bank.isSounding (lane)) << "picked a sounding lane";
    if (recorded)
    {
        pig::SampleVoice voice;
        voice.start (pig::Controls(), 0.0f, &b.shared.grunt, note, 0.8f, 0.0f, rate, 1u + static_cast<uint32_t> (note));
        b.bank.startSample (lane, voice, 0, 0.3f, 0.3f);
    }
    else
    {
        pig::Voice voice;
        voice.start (pig::Controls(), 0.0f, note, 0.8f, 0.0f, rate, 1u + static_cast<uint32_t> (note));
        b.bank.startSynthetic (lane, voice, 0.3f, 0.3f);
    }
    return lane;
}

// Calls that take their control updates on the same samples share a vector of lanes, and calls out
// of step with each other go to vectors of their own while there are empty ones; a full bank has no
// lane to give. Vectors are those of the kernel that plays the call.
void keepsCallsInStep (bool recorded)
{
    SCOPED_TRACE (recorded ? "recorded" : "synthetic");
    const int32_t width = recorded ? pig::bank::sampleVectorLanes() : pig::bank::vectorLanes();
    Bank b;
    auto& bank = b.bank;
    std::vector<float> left (64), right (64);
    const auto render = [&] (int32_t samples) { bank.render (pig::Controls(), 0.0f, left.data(), right.data(), samples); };

    // A struck chord of all but two of a vector's lanes: its calls share one vector.
    std::vector<int32_t> struck;
    for (int i = 0; i < width - 2; ++i)
        struck.push_back (startCall (b, 40 + i, recorded));
    const int32_t chordVector = struck.front() / width;
    for (const int32_t lane : struck)
        EXPECT_EQ (lane / width, chordVector);

    // 5 samples later, out of step with the chord: not beside it but in a vector of their own.
    render (5);
    const int32_t late = startCall (b, 60, recorded);
    const int32_t alsoLate = startCall (b, 61, recorded);
    EXPECT_NE (late / width, chordVector);
    EXPECT_EQ (alsoLate / width, late / width);

    // 16 samples after the chord, in step with it again: beside it.
    render (11);
    const int32_t inStep = startCall (b, 62, recorded);
    EXPECT_EQ (inStep / width, chordVector);

    // Every lane taken, each once, then none left.
    std::set<int32_t> taken (struck.begin(), struck.end());
    taken.insert ({ late, alsoLate, inStep });
    for (int note = 0; static_cast<int32_t> (taken.size()) < pig::VoiceBank::numLanes; ++note)
    {
        render (3);
        EXPECT_TRUE (taken.insert (startCall (b, 70 + note % 20, recorded)).second);
    }
    EXPECT_EQ (bank.pickLane (recorded), -1);
}
} // namespace

TEST (VoiceBankLanes, KeepCallsInStepTogetherAndNeverPickASoundingLane)
{
    if (pig::bank::vectorLanes() <= 1)
        GTEST_SKIP() << "this processor plays the exact voices";
    keepsCallsInStep (false);
    keepsCallsInStep (true);
}

// Where a bent note's sum of key and bend lies (MPE bends reach far below the key, even below pitch
// 0), its glide is carried until it is too small to move that sum; until then the bank's pitch is
// the exact voice's to the last bit. Each note starts half bent and bends the rest of the way while
// it glides. Every lane plays the same call, so that no lane still gliding keeps its vector
// computing the glide for the others.
TEST (VoiceBankLanes, PitchIsTheExactVoicesToTheLastBitForEveryBend)
{
    if (pig::bank::vectorLanes() <= 1)
        GTEST_SKIP() << "this processor plays the exact voices";

    constexpr int32_t samplesPerUpdate = 16;
    constexpr int32_t updates = static_cast<int32_t> (3.0f * rate) / samplesPerUpdate;
    constexpr int32_t bentFully = static_cast<int32_t> (0.3f * rate) / samplesPerUpdate;
    std::vector<float> left (samplesPerUpdate), right (samplesPerUpdate);
    for (const int32_t call : { pig::grunt, pig::oink, pig::squeal })
        for (const int note : { 21, 36, 48, 60, 84, 108 })
            for (const float bend : { 0.0f, -2.0f, 2.0f, -24.0f, 24.0f, -47.99f, 48.0f, -96.0f, 96.0f,
                                      -static_cast<float> (note), 0.37f - static_cast<float> (note) })
            {
                SCOPED_TRACE (testing::Message() << "call " << call << ", note " << note << ", bend " << bend);
                pig::Controls controls;
                controls.call = call;
                pig::Voice exact;
                exact.start (controls, 0.0f, note, 1.0f, 0.5f * bend, rate, 99u + static_cast<uint32_t> (note));

                pig::VoiceBank bank;
                bank.setSampleRate (rate);
                for (int32_t lane = 0; lane < pig::VoiceBank::numLanes; ++lane)
                    bank.startSynthetic (lane, exact, 0.3f, 0.3f);

                for (int32_t update = 0; update < updates; ++update)
                {
                    if (update == bentFully)
                    {
                        exact.pitchBend = bend;
                        for (int32_t lane = 0; lane < pig::VoiceBank::numLanes; ++lane)
                            bank.setPitchBend (lane, bend);
                    }
                    for (int32_t i = 0; i < samplesPerUpdate; ++i)
                        exact.nextSample();
                    bank.render (controls, 0.0f, left.data(), right.data(), samplesPerUpdate);

                    const auto& lanes = bank.syntheticLanes();
                    if (std::memcmp (&lanes.incTarget0[0], &exact.incTarget[0], sizeof (float)) != 0
                        || std::memcmp (&lanes.incTarget1[0], &exact.incTarget[1], sizeof (float)) != 0)
                    {
                        ADD_FAILURE() << "the pitch departs at " << static_cast<float> (update * samplesPerUpdate) / rate << " s";
                        break;
                    }
                }
            }
}
