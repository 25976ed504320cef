// MPE through the whole processor, measured from the sound it renders: the pitches of notes bent
// apart on their own member channels, the master wheel moving them together, and pressure shaping
// a note's loudness smoothly. On both engines.

#include "support/AllocationCounter.h"
#include "support/PeakFrequency.h"
#include "support/ProcessorFixture.h"
#include "support/TimedMidi.h"
#include "support/TuningTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;

juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage wheel (int channel, int value) { return juce::MidiMessage::pitchWheel (channel, value); }
juce::MidiMessage pressure (int channel, int value) { return juce::MidiMessage::channelPressureChange (channel, value); }

// A processor playing the lower zone with all fifteen members, its stall dry and its output so low
// that the tanh stage adds no partials of its own.
struct MpeProcessor
{
    BorstenharfeProcessor processor;

    MpeProcessor (pig::VoiceEngine engine, std::initializer_list<std::pair<const char*, float>> settings)
    {
        processor.setVoiceEngine (engine);
        for (const auto& [id, value] : settings)
            setValue (processor, id, value);
        setValue (processor, "stall", 0.0f);
        setValue (processor, "gain", -24.0f);
        processor.setMpeLayout (MpeLayout::lowerZone (15));
        processor.prepareToPlay (rate, 512);
    }
};

const char* engineName (pig::VoiceEngine engine) { return engine == pig::VoiceEngine::fast ? "Fast" : "Exact"; }

struct PitchCase
{
    pig::VoiceEngine engine;
    int source;
    bool nineteenEqual = false; // keys tuned to 19 equal steps to the octave, key 60 where it was
};

class MpeBends : public ::testing::TestWithParam<PitchCase>
{
};

double rms (const juce::AudioBuffer<float>& buffer, double from, double to)
{
    double sum = 0.0;
    const int first = static_cast<int> (from * rate), last = static_cast<int> (to * rate);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = first; i < last; ++i)
            sum += static_cast<double> (buffer.getSample (c, i)) * buffer.getSample (c, i);
    return std::sqrt (sum / (buffer.getNumChannels() * (last - first)));
}
} // namespace

// Two notes a fifth apart on member channels 2 and 3, bent towards each other (up 3.5 semitones,
// down 5.3) before they are struck, as MPE controllers send it; then the master wheel adds half a
// semitone to both. Each note's fundamental, measured over two seconds, lies within a cent of its
// key plus its bends. The synthetic pig oinks without roughness (no detune, no pitch wander), the
// recorded one is fully tuned to the key. In a tuning, the bends start from the key's tuned pitch.
TEST_P (MpeBends, TwoMemberNotesBentApartSoundAtTheirOwnPitchesAndTheMasterWheelMovesBoth)
{
    const auto c = GetParam();
    MpeProcessor mpe (c.engine, { { "source", static_cast<float> (c.source) }, { "call", 2.0f }, { "rough", 0.0f },
                                  { "spike", 0.0f }, { "tune", 1.0f } });
    if (c.nineteenEqual)
        ASSERT_FALSE (mpe.processor.getTuning().loadScale (equalDivisionsText (19), "19edo.scl"));
    const double keyB = c.nineteenEqual ? 60.0 + 7 * 12.0 / 19.0 : 67.0;

    const int up = 8192 + 600, down = 8192 - 900, master = 8192 + 2048;
    const double pitchA = 60.0 + (up - 8192) / 8192.0 * 48.0;
    const double pitchB = keyB + (down - 8192) / 8192.0 * 48.0;
    const double masterBend = (master - 8192) / 8192.0 * 2.0;

    const auto out = renderTimed (mpe.processor,
                                  { { 0.0, wheel (2, up) }, { 0.0, wheel (3, down) }, { 0.05, on (2, 60) }, { 0.05, on (3, 67) },
                                    { 2.7, wheel (1, master) }, { 4.95, off (2, 60) }, { 4.95, off (3, 67) } },
                                  5.0, rate);

    // The left channel carries both notes; each is searched for within 40 cents of where it belongs.
    const auto measure = [&] (double from, double pitch) {
        const double expected = frequencyOfPitch (pitch);
        const double found = peakFrequency (out.getReadPointer (0, static_cast<int> (from * rate)), static_cast<int> (2.0 * rate), rate,
                                            expected * std::pow (2.0, -40.0 / 1200.0), expected * std::pow (2.0, 40.0 / 1200.0));
        return centsBetween (found, expected);
    };
    EXPECT_NEAR (measure (0.6, pitchA), 0.0, 1.0) << "note 60 bent up";
    EXPECT_NEAR (measure (0.6, pitchB), 0.0, 1.0) << "note 67 bent down";
    EXPECT_NEAR (measure (2.9, pitchA + masterBend), 0.0, 1.0) << "note 60 with the master's bend";
    EXPECT_NEAR (measure (2.9, pitchB + masterBend), 0.0, 1.0) << "note 67 with the master's bend";
}

INSTANTIATE_TEST_SUITE_P (EnginesAndSources, MpeBends,
                          ::testing::Values (PitchCase { pig::VoiceEngine::exact, 0 }, PitchCase { pig::VoiceEngine::exact, 1 },
                                             PitchCase { pig::VoiceEngine::fast, 0 }, PitchCase { pig::VoiceEngine::fast, 1 },
                                             PitchCase { pig::VoiceEngine::exact, 1, true }, PitchCase { pig::VoiceEngine::fast, 0, true }),
                          [] (const auto& info) {
                              return std::string (engineName (info.param.engine)) + (info.param.source == 1 ? "Recorded" : "Synthetic")
                                     + (info.param.nineteenEqual ? "NineteenEqual" : "");
                          });

class MpePressure : public ::testing::TestWithParam<pig::VoiceEngine>
{
};

// Pressure sent before a note starts it that loud: a quarter of full pressure, a quarter of the level.
TEST_P (MpePressure, ShapesTheLoudnessOfItsNote)
{
    const auto level = [] (pig::VoiceEngine engine, int pressed) {
        MpeProcessor mpe (engine, {});
        const auto out = renderTimed (mpe.processor, { { 0.0, pressure (5, pressed) }, { 0.01, on (5, 57) } }, 1.0, rate);
        return rms (out, 0.3, 1.0);
    };
    const double full = level (GetParam(), 127);
    ASSERT_GT (full, 1e-3);
    EXPECT_NEAR (level (GetParam(), 32) / full, 32.0 / 127.0, 0.003);
}

// A jump in pressure glides: the output divided by that of the same call without the jump is a gain
// that moves by no more than the glide's coefficient of the jump per sample, and covers 63 % of the
// way in 10 ms. Zipper noise would be a step.
TEST_P (MpePressure, GlidesToANewPressureWithoutSteps)
{
    const auto render = [] (pig::VoiceEngine engine, bool jump) {
        MpeProcessor mpe (engine, {});
        std::vector<TimedMessage> messages { { 0.0, on (4, 50) } };
        if (jump)
            messages.push_back ({ 0.5, pressure (4, 13) });
        return renderTimed (mpe.processor, messages, 0.7, rate, 256);
    };
    const auto steady = render (GetParam(), false);
    const auto pressed = render (GetParam(), true);

    const int jumpAt = static_cast<int> (0.5 * rate);
    const double step = 1.0 - 13.0 / 127.0;
    const double coefficient = pig::pressureCoefficientFor (static_cast<float> (rate));
    const int first = jumpAt - 200;
    double previous = 1.0;
    int previousAt = first - 1, compared = 0;
    for (int i = first; i < steady.getNumSamples(); ++i)
    {
        const double x = steady.getSample (0, i);
        if (std::abs (x) < 1e-4)
            continue;
        const double gain = pressed.getSample (0, i) / x;
        ASSERT_LE (std::abs (gain - previous), coefficient * step * (i - previousAt) * 1.01 + 2e-4) << "sample " << i;
        previous = gain;
        previousAt = i;
        ++compared;
    }
    EXPECT_GT (compared, 5000);

    const double expected = 1.0 - step * (1.0 - std::exp (-1.0));
    const int tenMilliseconds = jumpAt + static_cast<int> (0.01 * rate);
    int near = 0;
    for (int i = tenMilliseconds - 8; i <= tenMilliseconds + 8; ++i)
        if (std::abs (steady.getSample (0, i)) > 1e-3)
        {
            EXPECT_NEAR (pressed.getSample (0, i) / steady.getSample (0, i), expected, 0.01) << "sample " << i;
            ++near;
        }
    EXPECT_GT (near, 0);
}

INSTANTIATE_TEST_SUITE_P (Engines, MpePressure, ::testing::Values (pig::VoiceEngine::exact, pig::VoiceEngine::fast),
                          [] (const auto& info) { return std::string (engineName (info.param)); });

// Everything MPE brings to the audio thread, with zones switched on and off by RPN 6, by the message
// thread's requests, and bends, pressure, pedals and all-notes-off on masters and members: nothing
// allocates.
TEST (RealTime, MpeMessagesAndZoneChangesAllocateNothing)
{
    for (const auto engine : { pig::VoiceEngine::fast, pig::VoiceEngine::exact })
    {
        SCOPED_TRACE (engineName (engine));
        BorstenharfeProcessor processor;
        processor.setVoiceEngine (engine);
        processor.prepareToPlay (rate, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);
        processor.processBlock (buffer, midi);

        long allocations = 0;
        for (int block = 0; block < 400; ++block)
        {
            midi.clear();
            const auto add = [&] (const juce::MidiMessage& m, int at) { midi.addEvent (m, at); };
            if (block % 50 == 0)
                for (const int number : { 101, 100, 6 })
                    add (juce::MidiMessage::controllerEvent (block % 100 == 0 ? 1 : 16, number, number == 6 ? block % 16 : (number == 100 ? 6 : 0)), 1);
            if (block % 50 == 25)
                processor.setMpeLayout (block % 100 == 25 ? MpeLayout::lowerZone (7) : MpeLayout());
            if (block % 30 == 3)
                for (const int number : { 101, 100, 6 })
                    add (juce::MidiMessage::controllerEvent (2 + block % 14, number, number == 6 ? 12 + block % 60 : 0), 2);
            for (int channel = 1; channel <= 16; ++channel)
            {
                add (wheel (channel, (block * 331 + channel * 977) % 16384), channel * 20);
                add (pressure (channel, (block * 7 + channel) % 128), channel * 20 + 5);
                if (block % 20 == channel % 20)
                    add (on (channel, 36 + (block + channel) % 60), channel * 25);
                if (block % 20 == (channel + 10) % 20)
                    add (off (channel, 36 + (block + channel - 10) % 60), channel * 25);
            }
            if (block % 40 == 7)
                add (juce::MidiMessage::controllerEvent (1, 64, block % 80 < 40 ? 127 : 0), 9);
            if (block % 90 == 45)
                add (juce::MidiMessage::allNotesOff (1), 11);

            ScopedAllocationCount counting;
            processor.processBlock (buffer, midi);
            allocations += counting.count();
        }
        EXPECT_EQ (allocations, 0);
    }
}
