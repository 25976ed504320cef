// A tuned key sounds at the tuning's frequency: measured from the rendered audio, within a cent, for
// every key the tuning lets sound between A0 and C8, by the synthetic pig and by the recorded pig
// fully tuned to the key ("tune" 1), with both engines.

#include "support/MeasuredPitch.h"
#include "support/ProcessorFixture.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double heldSeconds = 3.0;

struct TuningCase
{
    const char* name;
    std::string scale, mapping;
    std::function<double (int)> frequencyOf; // 0: the key must stay silent
};

void PrintTo (const TuningCase& c, std::ostream* os) { *os << c.name; }

BorstenharfeProcessor& tuned (BorstenharfeProcessor& processor, const TuningCase& c, pig::VoiceEngine engine, bool recorded)
{
    processor.setVoiceEngine (engine);
    if (! c.scale.empty())
        EXPECT_FALSE (processor.getTuning().loadScale (c.scale, "case.scl"));
    if (! c.mapping.empty())
        EXPECT_FALSE (processor.getTuning().loadMapping (c.mapping, "case.kbm"));
    // No wander, no detune, no room: the pitch alone. The glides have settled before the
    // measurement starts; the vibrato is averaged over whole cycles.
    setValue (processor, "rough", 0.0f);
    setValue (processor, "spike", 0.5f);
    setValue (processor, "stall", 0.0f);
    setValue (processor, "source", recorded ? 1.0f : 0.0f);
    setValue (processor, "tune", 1.0f);
    processor.prepareToPlay (rate, blockSize);
    return processor;
}

// The left channel of one key held for three seconds.
std::vector<float> play (BorstenharfeProcessor& processor, int key)
{
    std::vector<float> left;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, key, static_cast<juce::uint8> (100)), 0);
    const int blocks = static_cast<int> (heldSeconds * rate) / blockSize;
    for (int block = 0; block < blocks; ++block)
    {
        processor.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        midi.clear();
    }
    processor.setVoiceEngine (processor.getVoiceEngine()); // silences the key at once
    return left;
}

// Whole cycles of the synthetic call's vibrato (4.2 Hz, 5.5 Hz for the squeals of the high keys).
double measuredSeconds (int key, bool recorded)
{
    const double vibrato = ! recorded && key >= 72 ? 5.5 : 4.2;
    return std::round (1.9 * vibrato) / vibrato;
}

const TuningCase tuningCases[] = {
    { "NineteenEqual", equalDivisionsText (19), "", [] (int key) { return equalDivisionsFrequency (19, key); } },
    { "JustMajorOnWhiteKeys", justMajorText, whiteKeysText, justMajorFrequency },
    { "FiveOfTwelveKeysMapped", fiveEqualText, fiveOfTwelveText, fiveOfTwelveFrequency },
};

class TunedPitch : public ::testing::TestWithParam<TuningCase>
{
};

// Returns the largest deviation found, in cents.
double expectEveryKeyInTune (const TuningCase& c, pig::VoiceEngine engine, bool recorded, int keyStep)
{
    double worst = 0.0;
    BorstenharfeProcessor processor;
    tuned (processor, c, engine, recorded);

    int measured = 0;
    for (int key = 0; key < 128; key += keyStep)
    {
        const double expected = c.frequencyOf (key);
        if (expected != 0.0 && (expected < 27.5 || expected > 4186.0))
            continue;

        SCOPED_TRACE (::testing::Message() << (recorded ? "recorded" : "synthetic") << " key " << key << ", " << expected << " Hz");
        const auto sound = play (processor, key);
        if (expected == 0.0)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (sound.data(), static_cast<int> (sound.size()));
            EXPECT_EQ (range.getStart(), 0.0f) << "an unmapped key sounds";
            EXPECT_EQ (range.getEnd(), 0.0f) << "an unmapped key sounds";
            continue;
        }

        const double cents = 1200.0 * std::log2 (measuredFrequency (sound, rate, expected, 0.8, measuredSeconds (key, recorded)) / expected);
        EXPECT_LT (std::abs (cents), 1.0) << cents << " cents off";
        worst = std::max (worst, std::abs (cents));
        ++measured;
    }
    EXPECT_GE (measured, 25 / keyStep);
    return worst;
}
} // namespace

TEST_P (TunedPitch, EveryKeySoundsAtItsFrequencyWithinACent)
{
    for (const bool recorded : { false, true })
        RecordProperty (recorded ? "worst_cents_recorded" : "worst_cents_synthetic",
                        std::to_string (expectEveryKeyInTune (GetParam(), pig::VoiceEngine::exact, recorded, 1)));
}

TEST_P (TunedPitch, TheFastEngineTakesTheTunedPitchAlike)
{
    for (const bool recorded : { false, true })
        RecordProperty (recorded ? "worst_cents_recorded" : "worst_cents_synthetic",
                        std::to_string (expectEveryKeyInTune (GetParam(), pig::VoiceEngine::fast, recorded, 5)));
}

INSTANTIATE_TEST_SUITE_P (Scales, TunedPitch, ::testing::ValuesIn (tuningCases),
                          [] (const auto& info) { return std::string (info.param.name); });
