// The fast engine against the exact one: the same notes, wheels and knob moves through two
// processors, one computing every pig by its exact voice, the other in the voice bank, on every SIMD
// target this processor runs (forced one at a time).

#include "support/ProcessorFixture.h"
#include "support/TuningMessages.h"
#include "support/TuningTexts.h"
#include "support/TimedMidi.h"
#include "voices/bank/BankKernel.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace testing_support;

namespace
{
// Times are in seconds, not samples, so the same notes can be used at different sample rates;
// play() converts them.
struct Played
{
    double at;      // seconds
    int note;
    int velocity;
    double length;  // seconds until the note-off
    // Channel 1 is the master channel in the MPE cases, where the members start at channel 2.
    int channel = 1;
};

// A knob move. It takes effect at the start of the block that contains it, unlike notes and
// wheels, which keep their sample position.
struct Move
{
    double at;
    const char* id;
    // In the parameter's own units, not normalised: the tables below pass -9 for gain and 0.6 for
    // release.
    float value;
};

struct Wheel
{
    double at;
    int controller; // 1 for the modulation wheel, -1 for the pitch wheel
    // For the pitch wheel 0 to 16383 with 8192 as the centre, for a controller 0 to 127.
    int value;
};

// One scenario, rendered by both engines. The table below fills it by position, so a new field
// belongs at the end with a default; inserting one in the middle shifts the meaning of the
// existing rows.
struct EngineCase
{
    const char* name;
    double sampleRate;
    int channels;
    int blockSize;
    std::vector<std::pair<const char*, float>> settings;
    std::vector<Played> notes;
    // Length of the whole rendering. Events at or after this time are not sent, so it has to
    // outlast the note-offs if the releases are to be compared too.
    double seconds;
    std::vector<Wheel> wheels = {};
    std::vector<Move> moves = {};
    std::string scale = {}, mapping = {}; // Scala texts, loaded before playing
    bool mpe = false;                     // the lower zone with all fifteen members
    std::vector<TimedMessage> messages = {}; // tuning messages, member wheels and pressure
};

// An event at its absolute sample position from the start of the rendering; the block loop in
// play() turns this into an offset within a block.
struct Timed
{
    juce::int64 sample;
    juce::MidiMessage message;
};

// Renders a case from start to end with a fresh processor, so nothing carries over between engines
// or targets. Settings, tuning and MPE layout are in place before prepareToPlay; notes, wheels and
// messages are then merged into one sorted list and handed out block by block.
juce::AudioBuffer<float> play (const EngineCase& c, pig::VoiceEngine engine)
{
    BorstenharfeProcessor processor;
    processor.setVoiceEngine (engine);
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    for (const auto& [id, value] : c.settings)
        setValue (processor, id, value);
    if (! c.scale.empty())
        EXPECT_FALSE (processor.getTuning().loadScale (c.scale, "case.scl"));
    if (! c.mapping.empty())
        EXPECT_FALSE (processor.getTuning().loadMapping (c.mapping, "case.kbm"));
    if (c.mpe)
        processor.setMpeLayout (MpeLayout::lowerZone (15));
    processor.prepareToPlay (c.sampleRate, c.blockSize);

    // Truncates to a whole sample: 0.023 s at 44100 Hz is 1014.3 and becomes 1014. Both engines
    // get the same rounding, so it cannot make them differ.
    const auto at = [&] (double seconds) { return static_cast<juce::int64> (seconds * c.sampleRate); };
    std::vector<Timed> events;
    for (const auto& n : c.notes)
    {
        events.push_back ({ at (n.at), juce::MidiMessage::noteOn (n.channel, n.note, static_cast<juce::uint8> (n.velocity)) });
        events.push_back ({ at (n.at + n.length), juce::MidiMessage::noteOff (n.channel, n.note) });
    }
    // These wheels go to channel 1, which is the master in an MPE case; member wheels arrive
    // through c.messages instead.
    for (const auto& w : c.wheels)
        events.push_back ({ at (w.at), w.controller < 0 ? juce::MidiMessage::pitchWheel (1, w.value)
                                                        : juce::MidiMessage::controllerEvent (1, w.controller, w.value) });
    for (const auto& m : c.messages)
        events.push_back ({ at (m.seconds), m.message });
    // The sort must be stable. The controllers 101, 100 and 6 of one RPN share a sample and mean
    // something only in that order, and a note-on stays ahead of a wheel or message on the same
    // sample.
    std::stable_sort (events.begin(), events.end(), [] (const Timed& a, const Timed& b) { return a.sample < b.sample; });

    const auto total = at (c.seconds);
    juce::AudioBuffer<float> out (c.channels, static_cast<int> (total));
    juce::AudioBuffer<float> block (c.channels, c.blockSize);
    juce::MidiBuffer midi;
    size_t next = 0;
    // The last block may be shorter: 1.8 s at 48000 Hz is 86400 samples, which is 259 blocks of
    // 333 and one of 153.
    for (juce::int64 start = 0; start < total; start += c.blockSize)
    {
        const int length = static_cast<int> (std::min<juce::int64> (c.blockSize, total - start));
        // Moves are applied before the block is processed. With blocks of 333 at 48000 Hz, a move
        // at 0.15 s (sample 7200) is heard from sample 6993, the start of its block.
        for (const auto& m : c.moves)
            if (at (m.at) >= start && at (m.at) < start + length)
                setValue (processor, m.id, m.value);

        midi.clear();
        // The index runs on across blocks, so an event is sent once, and the list has to be sorted
        // by sample for this to work.
        for (; next < events.size() && events[next].sample < start + length; ++next)
            midi.addEvent (events[next].message, static_cast<int> (events[next].sample - start));

        // Shrinks for the last block without reallocating. The contents are not cleared, so the
        // processor is handed old samples and has to overwrite them.
        block.setSize (c.channels, length, false, false, true);
        processor.processBlock (block, midi);
        for (int ch = 0; ch < c.channels; ++ch)
            out.copyFrom (ch, static_cast<int> (start), block, ch, 0, length);
    }
    return out;
}

// Energy of the reference over energy of the difference, summed over all channels. Equal buffers
// give infinity, which passes a lower limit; a NaN in either buffer makes the result NaN, which
// fails one. The other buffer must be at least as large as the reference.
double snrDecibels (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& other)
{
    double signal = 0.0, difference = 0.0;
    for (int c = 0; c < reference.getNumChannels(); ++c)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            const double x = reference.getSample (c, i);
            const double d = x - other.getSample (c, i);
            signal += x * x;
            difference += d * d;
        }
    return difference == 0.0 ? std::numeric_limits<double>::infinity() : 10.0 * std::log10 (signal / difference);
}

// No NaN, no infinity, no subnormal number anywhere.
bool isClean (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (c, i);
            // Exact zero is allowed; the smallest normal float, about 1.18e-38, is the lower limit
            // for anything else.
            if (! std::isfinite (x) || (x != 0.0f && std::fabs (x) < std::numeric_limits<float>::min()))
                return false;
        }
    return true;
}

// Compares bytes rather than values, so 0.0 and -0.0 count as different. Both buffers must have
// the same shape, since the sizes are taken from the first.
bool isBitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
            return false;
    return true;
}

// A forced SIMD target for the life of the object.
struct ForcedTarget
{
    // The setting is global to the process, so two of these must not overlap, and code that should
    // run on the normal choice of target has to run outside the object's life.
    explicit ForcedTarget (int64_t target) { hwy::SetSupportedTargetsForTest (target); }
    // Zero lifts the restriction, and Highway goes back to the targets it detects itself.
    ~ForcedTarget() { hwy::SetSupportedTargetsForTest (0); }
};

const Played lowMiddleHigh[] = { { 0.01, 30, 100, 0.9 }, { 0.02, 60, 90, 0.9 }, { 0.03, 90, 110, 0.9 } };

// Notes struck 13 ms apart, so that they start at different samples. The time is advanced before
// use: the first note is at 0.023 s, the second at 0.036 s, the third at 0.049 s.
std::vector<Played> chord (std::initializer_list<int> notes, double length = 0.9)
{
    std::vector<Played> played;
    double at = 0.01;
    for (const int note : notes)
        played.push_back ({ at += 0.013, note, 100, length });
    return played;
}

// Several voices starting and ending inside one block of 1024 samples at 48 kHz.
std::vector<Played> crowdedBlock()
{
    std::vector<Played> played;
    // Note i starts at sample 4133 + 120 i, so all eight, up to 4973, fall in the block from 4096
    // to 5119. The note-offs are 210 samples apart from 24613 on: the first five fall in the block
    // that starts at 24576, the other three in the next.
    for (int i = 0; i < 8; ++i)
        played.push_back ({ (1024.0 * 4 + 37.0 + 120.0 * i) / 48000.0, 36 + 7 * i, 60 + 8 * i, (1024.0 * 20 + 90.0 * i) / 48000.0 });
    return played;
}

// More notes than voices, so that some are stolen.
std::vector<Played> storm()
{
    std::vector<Played> played;
    // A new note every 11 ms, held for 0.15 to 0.39 s. Since 17 and 70 share no factor, the 44
    // keys are all different, between 28 and 97; velocities stay between 30 and 126.
    for (int i = 0; i < 44; ++i)
        played.push_back ({ 0.005 + 0.011 * i, 28 + (i * 17) % 70, 30 + (i * 29) % 97, 0.15 + 0.03 * (i % 9) });
    return played;
}

const std::vector<std::pair<const char*, float>> knobsAtMinimum = {
    { "spike", 0.0f }, { "age", -1.0f }, { "rough", 0.0f }, { "snout", 0.0f }, { "tune", 0.0f },
    { "release", 0.01f }, { "stall", 0.0f }, { "gain", -24.0f },
};
const std::vector<std::pair<const char*, float>> knobsAtMaximum = {
    { "spike", 1.0f }, { "age", 1.0f }, { "rough", 1.0f }, { "snout", 1.0f }, { "tune", 1.0f },
    { "breath", 1.0f }, { "release", 2.0f }, { "stall", 1.0f }, { "gain", 6.0f },
};

// Pitch wheel to the bottom, modulation full up, pitch wheel to the top, back to the centre,
// modulation to 40. All of it happens before 0.9 s, while the chords of the default length are
// still held.
const std::vector<Wheel> wheels = { { 0.2, -1, 0 }, { 0.35, 1, 127 }, { 0.5, -1, 16383 }, { 0.7, -1, 8192 }, { 0.8, 1, 40 } };

// The times lie between the wheel moves, or on them at 0.5 and 0.7 s, so that knobs and wheels
// change together when a case uses both.
const std::vector<Move> knobMoves = { { 0.15, "spike", 0.9f }, { 0.25, "rough", 0.8f }, { 0.3, "age", -0.6f },
                                      { 0.4, "stall", 0.6f }, { 0.45, "gain", -9.0f }, { 0.5, "snout", 0.1f },
                                      { 0.6, "breath", 0.5f }, { 0.7, "tune", 0.2f }, { 0.85, "release", 0.6f } };

// This constructor takes a complete raw message, so the bytes must already carry the opening F0
// and the closing F7.
juce::MidiMessage sysEx (const SysExBytes& bytes) { return { bytes.data(), static_cast<int> (bytes.size()) }; }

// Real-time changes retune sounding notes (wheels moving too), a dump retunes the notes struck after it.
const std::vector<TimedMessage> tuningMessages = {
    { 0.15, sysEx (singleNoteTuningChange (true, { { 40, 40.4 }, { 64, 63.7 } })) },
    { 0.3, sysEx (singleNoteTuningChange (true, { { 88, 88.93 } }, true)) },
    { 0.45, sysEx (bulkTuningDump ([] (int key) { return 60.0 + (key - 60) * 12.0 / 17.0; })) },
    { 0.6, sysEx (singleNoteTuningChange (true, { { 64, 62.0 }, { 52, 52.2 } })) },
};

std::vector<Played> tunedChord()
{
    // These three sound through all four tuning messages. The two notes added below are struck
    // after the dump at 0.45 s and so start in its 17-step scale, where key 100 is 60 + 40 * 12 /
    // 17, about 88.24. Key 52 is then retuned once more at 0.6 s while it sounds.
    auto played = chord ({ 40, 64, 88 }, 1.1);
    played.push_back ({ 0.5, 52, 90, 0.6 });
    played.push_back ({ 0.55, 100, 110, 0.5 });
    return played;
}

// MPE: notes on member channels (and one on the master), their own wheels sweeping far both ways,
// the master's wheel, and pressure gliding, stepping and waiting before a note.
std::vector<Played> memberNotes()
{
    // Channel 3 is struck again at 0.9 s while its first note is held until 1.05 s, so two notes
    // share one member's wheel and pressure.
    return { { 0.02, 43, 100, 1.2, 2 }, { 0.05, 55, 80, 1.0, 3 }, { 0.08, 67, 110, 1.1, 4 }, { 0.3, 79, 90, 0.7, 5 },
             { 0.4, 60, 100, 0.9, 1 }, { 0.9, 50, 70, 0.5, 3 } };
}

std::vector<TimedMessage> memberExpression()
{
    // Pressure on channel 4 before its note at 0.08 s: the value has to be remembered until the
    // note starts.
    std::vector<TimedMessage> e { { 0.0, juce::MidiMessage::channelPressureChange (4, 20) } };
    for (int i = 0; i < 120; ++i)
    {
        const double at = 0.03 + i * 0.011;
        // Wheels move on channels 2 to 4, between 192 and 16192, so the mask changes nothing and
        // only guards the 14-bit range.
        e.push_back ({ at, juce::MidiMessage::pitchWheel (2 + i % 3, (8192 + static_cast<int> (8000 * std::sin (i * 0.13 + i % 3))) & 16383) });
        // Pressure covers channels 2 to 5, one more than the wheels, so the note on channel 5 gets
        // pressure without a wheel of its own.
        e.push_back ({ at + 0.004, juce::MidiMessage::channelPressureChange (2 + i % 4, (i * 37 + i % 4 * 11) % 128) });
        if (i % 10 == 5)
            e.push_back ({ at, juce::MidiMessage::pitchWheel (1, 8192 + ((i * 611) % 8192) - 4096) });
    }
    return e;
}

// The zones changing under held notes: a range through RPN 0, then fewer members through RPN 6.
std::vector<TimedMessage> zoneChanges()
{
    // The wheels and pressure go on during the changes, so the new range and zone meet bends that
    // are already in motion.
    auto e = memberExpression();
    // Channel 3 asks for a bend range of 24 semitones at 0.45 s. At 0.7 s the master asks for two
    // members, which leaves channels 2 and 3 in the zone while notes are still held on 4 and 5.
    for (const auto& [at, channel, parameter, value] : { std::tuple { 0.45, 3, 0, 24 }, std::tuple { 0.7, 1, 6, 2 } })
        for (const auto& m : { juce::MidiMessage::controllerEvent (channel, 101, 0), juce::MidiMessage::controllerEvent (channel, 100, parameter),
                               juce::MidiMessage::controllerEvent (channel, 6, value) })
            e.push_back ({ at, m });
    return e;
}

// MPE: member wheels far out before a chord strikes (filling a vector of lanes, which then glide
// alike) and swinging to the other side while it sounds, so that bent pitches lie far below their
// keys (at pitch 0, below it) or far above.
std::vector<Played> largeBendNotes()
{
    // One note per member channel, 2 to 9, all struck at the same sample. The order of the keys
    // matches the order of the wheels in largeMemberBends(), so the two lists must be changed
    // together.
    std::vector<Played> played;
    const int keys[] = { 60, 72, 36, 84, 48, 20, 96, 55 };
    for (int i = 0; i < 8; ++i)
        played.push_back ({ 0.02, keys[i], 70 + 7 * i, 2.4, 2 + i });
    return played;
}

std::vector<TimedMessage> largeMemberBends()
{
    // -48, -24, +48, +24, -48 (note 48 at pitch 0), -48 (below 0), -36, -48 semitones.
    const int wheels[] = { 0, 4096, 16383, 12288, 0, 0, 2048, 0 };
    std::vector<TimedMessage> e;
    for (int i = 0; i < 8; ++i)
    {
        // Sent at time zero, ahead of the notes at 0.02 s, so that these start already bent: key
        // 60 sounds at 12, key 36 at 84, key 20 at -28.
        e.push_back ({ 0.0, juce::MidiMessage::pitchWheel (2 + i, wheels[i]) });
        // Mirrors the wheel while the notes are held: 0 becomes 16383, which takes key 60 from 12
        // up to 108, and 16383 becomes 0, which takes key 36 from 84 down to -12.
        e.push_back ({ 1.3, juce::MidiMessage::pitchWheel (2 + i, 16383 - wheels[i]) });
    }
    return e;
}

// MPE with seven members (channels 9 to 16 outside the zone): modulation wheels on members, on the
// master and outside the zone, each reaching its own notes.
std::vector<Played> modulatedNotes()
{
    // The second note on channel 3 comes at 0.7 s, just after that channel's wheel moved at 0.65
    // s, so it starts with the modulation already up. Channel 12 is the one outside the zone.
    return { { 0.02, 50, 100, 1.4, 2 }, { 0.03, 62, 90, 1.4, 3 }, { 0.04, 67, 110, 1.4, 1 }, { 0.05, 74, 100, 1.4, 12 },
             { 0.06, 79, 80, 1.4, 5 }, { 0.7, 55, 100, 0.7, 3 } };
}

std::vector<TimedMessage> modulationWheels()
{
    std::vector<TimedMessage> e;
    // play() sets up fifteen members; this RPN 6 on the master cuts them to seven before the first
    // note.
    for (const auto& m : { juce::MidiMessage::controllerEvent (1, 101, 0), juce::MidiMessage::controllerEvent (1, 100, 6),
                           juce::MidiMessage::controllerEvent (1, 6, 7) })
        e.push_back ({ 0.0, m });
    for (const auto& [at, channel, value] : { std::tuple { 0.1, 2, 127 }, std::tuple { 0.3, 1, 60 }, std::tuple { 0.5, 12, 100 },
                                              std::tuple { 0.65, 3, 30 }, std::tuple { 0.9, 5, 90 }, std::tuple { 1.1, 1, 0 } })
        e.push_back ({ at, juce::MidiMessage::controllerEvent (channel, 1, value) });
    return e;
}

// Mostly pairs that differ in the "source" setting, 1 for the recorded one. The names become test
// names, so they must be unique and made of letters, digits and underscores. The tables and
// functions used here must stay above, because objects in one source file are initialised in the
// order they are defined.
const EngineCase engineCases[] = {
    { "CallsByKeySynthetic", 48000.0, 2, 512, { { "call", 0.0f } }, { std::begin (lowMiddleHigh), std::end (lowMiddleHigh) }, 1.6 },
    { "CallsByKeyRecorded", 48000.0, 2, 512, { { "call", 0.0f }, { "source", 1.0f } }, { std::begin (lowMiddleHigh), std::end (lowMiddleHigh) }, 1.6 },
    { "GruntsSynthetic", 48000.0, 2, 512, { { "call", 1.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "GruntsRecorded", 48000.0, 2, 512, { { "call", 1.0f }, { "source", 1.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "OinksSynthetic", 48000.0, 2, 512, { { "call", 2.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "OinksRecorded", 48000.0, 2, 512, { { "call", 2.0f }, { "source", 1.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "SquealsSynthetic", 48000.0, 2, 512, { { "call", 3.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "SquealsRecorded", 48000.0, 2, 512, { { "call", 3.0f }, { "source", 1.0f } }, chord ({ 30, 60, 90 }), 1.6 },
    { "BreathingSynthetic", 48000.0, 2, 480, { { "breath", 0.8f } }, chord ({ 45, 70, 95 }, 2.2), 2.8 },
    { "BreathingRecorded", 48000.0, 2, 480, { { "breath", 0.8f }, { "source", 1.0f } }, chord ({ 45, 70, 95 }, 2.2), 2.8 },
    { "WheelsSynthetic", 48000.0, 2, 256, {}, chord ({ 40, 64, 88 }), 1.5, wheels },
    { "WheelsRecorded", 48000.0, 2, 256, { { "source", 1.0f } }, chord ({ 40, 64, 88 }), 1.5, wheels },
    { "At22050Synthetic", 22050.0, 2, 512, {}, chord ({ 36, 67, 100 }), 1.5, wheels },
    { "At22050Recorded", 22050.0, 2, 512, { { "source", 1.0f } }, chord ({ 36, 67, 100 }), 1.5, wheels },
    { "At96000Synthetic", 96000.0, 2, 1024, { { "call", 3.0f } }, chord ({ 50, 84 }), 1.2 },
    { "At96000Recorded", 96000.0, 2, 1024, { { "source", 1.0f } }, chord ({ 50, 84 }), 1.2 },
    { "At192000Synthetic", 192000.0, 2, 2048, {}, chord ({ 40, 96 }, 0.5), 0.9 },
    { "At192000Recorded", 192000.0, 2, 2048, { { "source", 1.0f } }, chord ({ 40, 96 }, 0.5), 0.9 },
    { "KnobsAtMinimumSynthetic", 48000.0, 2, 512, knobsAtMinimum, chord ({ 30, 60, 90 }), 1.2 },
    { "KnobsAtMinimumRecorded", 48000.0, 2, 512, [] { auto s = knobsAtMinimum; s.push_back ({ "source", 1.0f }); return s; }(), chord ({ 30, 60, 90 }), 1.2 },
    { "KnobsAtMaximumSynthetic", 48000.0, 2, 512, knobsAtMaximum, chord ({ 30, 60, 90 }), 2.5 },
    { "KnobsAtMaximumRecorded", 48000.0, 2, 512, [] { auto s = knobsAtMaximum; s.push_back ({ "source", 1.0f }); return s; }(), chord ({ 30, 60, 90 }), 2.5 },
    { "KnobsMovingSynthetic", 48000.0, 2, 333, {}, chord ({ 33, 57, 81 }), 1.8, wheels, knobMoves },
    { "KnobsMovingRecorded", 48000.0, 2, 333, { { "source", 1.0f } }, chord ({ 33, 57, 81 }), 1.8, wheels, knobMoves },
    { "CrowdedBlockSynthetic", 48000.0, 2, 1024, { { "release", 0.01f } }, crowdedBlock(), 0.7 },
    { "CrowdedBlockRecorded", 48000.0, 2, 1024, { { "release", 0.01f }, { "source", 1.0f } }, crowdedBlock(), 0.7 },
    { "MonoSynthetic", 44100.0, 1, 64, {}, chord ({ 42, 66, 91 }), 1.2 },
    { "MonoRecorded", 44100.0, 1, 64, { { "source", 1.0f } }, chord ({ 42, 66, 91 }), 1.2 },
    { "StealingStormSynthetic", 48000.0, 2, 512, { { "release", 0.3f } }, storm(), 1.3 },
    { "StealingStormRecorded", 48000.0, 2, 512, { { "release", 0.3f }, { "source", 1.0f } }, storm(), 1.3 },
    { "NineteenEqualSynthetic", 48000.0, 2, 512, {}, chord ({ 20, 45, 60, 79, 110 }), 1.5, wheels, {}, equalDivisionsText (19) },
    { "NineteenEqualRecorded", 48000.0, 2, 512, { { "source", 1.0f } }, chord ({ 20, 45, 60, 79, 110 }), 1.5, wheels, {}, equalDivisionsText (19) },
    { "JustMappedSynthetic", 44100.0, 2, 256, {}, chord ({ 48, 61, 64, 67, 76, 93 }), 1.5, {}, {}, justMajorText, whiteKeysText },
    { "JustMappedRecorded", 44100.0, 2, 256, { { "source", 1.0f } }, chord ({ 48, 61, 64, 67, 76, 93 }), 1.5, {}, {}, justMajorText, whiteKeysText },
    { "TuningMessagesSynthetic", 48000.0, 2, 333, {}, tunedChord(), 1.6, wheels, knobMoves, {}, {}, false, tuningMessages },
    { "TuningMessagesRecorded", 48000.0, 2, 333, { { "source", 1.0f } }, tunedChord(), 1.6, wheels, knobMoves, {}, {}, false, tuningMessages },
    { "MpeSynthetic", 48000.0, 2, 512, {}, memberNotes(), 1.8, wheels, {}, {}, {}, true, memberExpression() },
    { "MpeRecorded", 48000.0, 2, 512, { { "source", 1.0f } }, memberNotes(), 1.8, wheels, {}, {}, {}, true, memberExpression() },
    { "MpeZonesChangingSynthetic", 44100.0, 2, 300, { { "release", 0.5f } }, memberNotes(), 1.8, {}, {}, {}, {}, true, zoneChanges() },
    { "MpeZonesChangingRecorded", 44100.0, 1, 300, { { "release", 0.5f }, { "source", 1.0f } }, memberNotes(), 1.8, {}, {}, {}, {}, true, zoneChanges() },
    { "MpeNineteenEqualRecorded", 48000.0, 2, 512, { { "source", 1.0f } }, memberNotes(), 1.8, wheels, {}, equalDivisionsText (19), {}, true, memberExpression() },
    { "MpeLargeBendsSynthetic", 48000.0, 2, 512, {}, largeBendNotes(), 2.8, {}, {}, {}, {}, true, largeMemberBends() },
    { "MpeLargeBendsRecorded", 48000.0, 2, 512, { { "source", 1.0f } }, largeBendNotes(), 2.8, {}, {}, {}, {}, true, largeMemberBends() },
    { "MpeModulationWheelsSynthetic", 48000.0, 2, 256, {}, modulatedNotes(), 1.8, {}, {}, {}, {}, true, modulationWheels() },
    { "MpeModulationWheelsRecorded", 48000.0, 2, 256, { { "source", 1.0f } }, modulatedNotes(), 1.8, {}, {}, {}, {}, true, modulationWheels() },
};

// GoogleTest finds this by the type's namespace and prints the name in failure messages instead of
// the raw bytes of the struct.
void PrintTo (const EngineCase& c, std::ostream* os) { *os << c.name; }

class FastEngine : public ::testing::TestWithParam<EngineCase>
{
};
} // namespace

// The exact rendering is made once and serves as the reference for every target. A target with
// vectors may differ by rounding, within 90 dB; one without must match to the bit.
TEST_P (FastEngine, SoundsAsTheExactVoicesOnEveryTargetThisProcessorRuns)
{
    const auto& c = GetParam();
    const auto exact = play (c, pig::VoiceEngine::exact);
    // Stops the test on a silent reference, as two silent renderings would agree and prove
    // nothing.
    ASSERT_GT (exact.getMagnitude (0, exact.getNumSamples()), 0.01f) << "the case must make a sound";

    // The targets that were both compiled in and are supported by this processor. The list is
    // fetched once, before the first one is forced, so forcing does not shorten it.
    for (const auto target : hwy::SupportedAndGeneratedTargets())
    {
        SCOPED_TRACE (hwy::TargetName (target));
        // Must come before play(), and lasts to the end of the loop body, so that vectorLanes()
        // below answers for the same target.
        const ForcedTarget forced (target);
        const auto fast = play (c, pig::VoiceEngine::fast);

        EXPECT_TRUE (isClean (fast));
        if (pig::bank::vectorLanes() == 0)
            EXPECT_TRUE (isBitIdentical (exact, fast)) << "without vectors the exact voices play";
        else
        {
            const auto snr = snrDecibels (exact, fast);
            RecordProperty (std::string ("snr_") + hwy::TargetName (target), std::to_string (snr));
            // 90 dB means the difference has at most a billionth of the signal's energy, about
            // 1/31600 of its amplitude.
            EXPECT_GE (snr, 90.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, FastEngine, ::testing::ValuesIn (engineCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (FastEngineStall, SleepsOnceRungOutAndWakesAsTheExactStall)
{
    // A note, five seconds of silence, a second note: the stall falls asleep in the silence and its
    // cleared memory must not be heard when the next note comes.
    EngineCase c { "SleepAndWake", 48000.0, 2, 512, { { "stall", 1.0f } }, { { 0.01, 48, 100, 0.5 }, { 5.5, 72, 100, 0.5 } }, 6.5 };
    const auto exact = play (c, pig::VoiceEngine::exact);

    // A second processor, driven by hand, because play() gives no view of the stall's state
    // between blocks.
    BorstenharfeProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setValue (processor, "stall", 1.0f);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, static_cast<juce::uint8> (100)), 0);
    processor.processBlock (block, midi);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 48), 0);
    processor.processBlock (block, midi);
    EXPECT_FALSE (processor.isStallAsleep());

    int blocks = 0;
    // The limit of 2000 blocks, about 21 s, ends the loop if the stall stays awake; the
    // expectation after it then fails.
    for (; blocks < 2000 && ! processor.isStallAsleep(); ++blocks)
        processor.processBlock (block, midi);
    EXPECT_TRUE (processor.isStallAsleep());
    // Counted from the block after the note-off, so the release is included. At least 282 blocks
    // are needed, as 281 are 143872 samples, just under the 144000 of three seconds.
    EXPECT_GE (blocks * 512, 3 * 48000) << "asleep before three seconds of silence";

    processor.processBlock (block, midi);
    // Exactly zero, not merely quiet: a sleeping stall must add nothing to the output.
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);

    // In this rendering the second note at 5.5 s comes after the long silence, so anything wrongly
    // left over or lost in waking would show against the exact engine.
    EXPECT_GE (snrDecibels (exact, play (c, pig::VoiceEngine::fast)), 90.0);
}
