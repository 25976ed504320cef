#include "engine/MidiStorm.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
constexpr double stormSeconds = 0.25;
// Long releases are the voice tests' business; a short one keeps every case quick.
constexpr float finalRelease = 0.1f;
constexpr float silence = 1.0e-4f; // -80 dB

const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
const int blockSizes[] = { 1, 7, 64, 512, 4096, 8192 };
// Hosts may send blocks larger than announced; 4096 and 8192 exceed it.
constexpr int announcedBlockSize = 512;

struct StormCase
{
    double sampleRate;
    int blockSize;
    int source;
    int call;
    int channels;
};

// Every rate meets every block size once; (rate + block) steps through the four calls and the two
// sources so that each rate and each block size hears all calls and both sources.
std::vector<StormCase> coveringCases()
{
    std::vector<StormCase> cases;
    for (int r = 0; r < 7; ++r)
        for (int b = 0; b < 6; ++b)
            cases.push_back ({ sampleRates[r], blockSizes[b], (r + b / 2) % 2, (r + b) % 4, (r + b) % 5 == 4 ? 1 : 2 });
    return cases;
}

int samplesFor (double seconds, double sampleRate) { return static_cast<int> (seconds * sampleRate); }

// Release everything, wait for the voices to free themselves, then for the reverb tail to pass.
void expectSilenceAfterRelease (BorstenharfeProcessor& processor, MidiStorm& storm, double sampleRate)
{
    setValue (processor, "release", finalRelease);
    storm.releaseAll();
    EXPECT_TRUE (storm.renderUntilVoicesFree (samplesFor (2.0, sampleRate))) << storm.busyVoices() << " voices still busy";
    EXPECT_LT (storm.renderUntilSilent (silence, samplesFor (processor.getTailLengthSeconds(), sampleRate), sampleRate), silence);
}

class Storm : public ::testing::TestWithParam<StormCase>
{
};
} // namespace

TEST_P (Storm, OutputStaysCleanBoundedAndAllocationFreeThenFallsSilent)
{
    const auto c = GetParam();
    BorstenharfeProcessor processor;
    setValue (processor, "source", static_cast<float> (c.source));
    setValue (processor, "call", static_cast<float> (c.call));
    processor.prepareToPlay (c.sampleRate, announcedBlockSize);

    MidiStorm storm (processor, static_cast<int> (c.sampleRate) + c.blockSize, c.channels, c.blockSize);
    storm.play (samplesFor (stormSeconds, c.sampleRate));
    EXPECT_EQ (storm.faults.mostVoicesBusy, 32) << "the storm never used every voice";

    expectSilenceAfterRelease (processor, storm, c.sampleRate);
    EXPECT_FALSE (storm.faults.any()) << storm.faults;
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, Storm, ::testing::ValuesIn (coveringCases()),
                          [] (const ::testing::TestParamInfo<StormCase>& info)
                          {
                              const auto& c = info.param;
                              return "Rate" + std::to_string (static_cast<int> (c.sampleRate)) + "Block" + std::to_string (c.blockSize)
                                   + (c.source == 1 ? "Recorded" : "Synthetic") + "Call" + std::to_string (c.call)
                                   + (c.channels == 1 ? "Mono" : "Stereo");
                          });

TEST (Storm, SourceAndCallMovingWithEverythingElseStayClean)
{
    for (const double rate : { 22050.0, 192000.0 })
    {
        BorstenharfeProcessor processor;
        processor.prepareToPlay (rate, 64);
        MidiStorm storm (processor, 7, 2, 64);
        storm.automated.addArray ({ "call", "source" });
        storm.play (samplesFor (stormSeconds, rate));
        expectSilenceAfterRelease (processor, storm, rate);
        EXPECT_FALSE (storm.faults.any()) << rate << " Hz: " << storm.faults;
    }
}

TEST (Storm, PreparingAgainMidStreamWithOtherRateAndBlockSizeStaysClean)
{
    BorstenharfeProcessor processor;
    setValue (processor, "source", 1.0f);
    processor.prepareToPlay (44100.0, 512);
    MidiStorm storm (processor, 11, 2, 512);
    storm.play (samplesFor (0.2, 44100.0));

    // A device change while notes sound: new rate and block size without releasing first.
    processor.prepareToPlay (96000.0, 64);
    storm.setBlockSize (2, 64);
    storm.play (samplesFor (0.2, 96000.0));

    // A device restart: resources released, then prepared at a rate never used before.
    processor.releaseResources();
    processor.prepareToPlay (22050.0, 7);
    storm.setBlockSize (2, 7);
    storm.play (samplesFor (0.2, 22050.0));

    processor.prepareToPlay (192000.0, 4096);
    storm.setBlockSize (2, 8192);
    storm.play (samplesFor (0.1, 192000.0));

    expectSilenceAfterRelease (processor, storm, 192000.0);
    EXPECT_FALSE (storm.faults.any()) << storm.faults;
}
