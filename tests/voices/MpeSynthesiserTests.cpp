// What MPE zones mean to the notes the synthesiser plays: whose wheel bends which note, whose pressure
// shapes it, what the master channel's pedals reach, and what becomes of sounding notes when the
// zones change.
#include "voices/PigSynthesiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// Eight synthetic pigs with a long release, playing by the lower zone with members 2 to 8; channels
// 9 to 16 are outside it.
struct MpeRig
{
    // The voices keep this object's address, so it is declared before the synth: members are
    // destroyed in reverse order, and the voices go first.
    pig::SharedControls shared;
    PigSynthesiser synth;

    // With lowerMembers at 0 there is no zone at all, which the last test uses for its plain
    // rendering.
    explicit MpeRig (pig::VoiceEngine engine = pig::VoiceEngine::exact, int lowerMembers = 7)
    {
        // Notes let go must still be active when a test looks them up, since voice() skips voices
        // that have ended.
        shared.controls.release = 2.0f;
        for (int i = 0; i < 8; ++i)
            synth.addVoice (new PigSynthVoice (&shared));
        synth.addSound (new PigSound());
        synth.setNoteStealingEnabled (true);
        synth.setCurrentPlaybackSampleRate (rate);
        synth.prepareVoices (shared);
        synth.setVoiceEngine (engine);
        synth.setMpeLayout (MpeLayout::lowerZone (lowerMembers));
    }

    // Puts the messages at sample 0 in the order given, then renders, so that the voices have
    // taken up the new values by the time a test reads them.
    juce::AudioBuffer<float> play (const std::vector<juce::MidiMessage>& messages, int numSamples = 16)
    {
        // Cleared because JUCE voices add their sound to what the buffer already holds.
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        synth.renderNextBlock (buffer, midi, 0, numSamples);
        return buffer;
    }

    // The sounding voice of a note on a channel; null if there is none.
    PigSynthVoice* voice (int channel, int note)
    {
        // A releasing voice still counts as active and is found too. If a note were struck again
        // on its channel while the old one rings, the voice with the lower index would be
        // returned, so the tests use a new note number each time.
        for (int i = 0; i < synth.getNumVoices(); ++i)
        {
            auto* v = dynamic_cast<PigSynthVoice*> (synth.getVoice (i));
            if (v->isVoiceActive() && v->getChannel() == channel && v->getCurrentlyPlayingNote() == note)
                return v;
        }
        return nullptr;
    }

    const PigSynthVoice& sounding (int channel, int note)
    {
        // A missing note is recorded as a failure without ending the test; the silent voice stands
        // in so that the caller's expression can still be evaluated.
        if (auto* v = voice (channel, note))
            return *v;
        ADD_FAILURE() << "no note " << note << " sounds on channel " << channel;
        static const PigSynthVoice silent (nullptr);
        return silent;
    }

    float bend (int channel, int note) { return sounding (channel, note).getSynth().pitchBend; }
    float modulation (int channel, int note) { return sounding (channel, note).getSynth().modWheel; }
    // Tells a released note that still sounds from one that is held by its key or a pedal.
    bool letGo (int channel, int note) { return sounding (channel, note).getSynth().releasing; }
};

// The cast picks the overload with velocity from 0 to 127. The other takes a float from 0 to 1,
// and a plain int would be ambiguous between them.
juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage wheel (int channel, int value) { return juce::MidiMessage::pitchWheel (channel, value); }
juce::MidiMessage pressure (int channel, int value) { return juce::MidiMessage::channelPressureChange (channel, value); }
juce::MidiMessage controller (int channel, int number, int value) { return juce::MidiMessage::controllerEvent (channel, number, value); }

std::vector<juce::MidiMessage> rpn (int channel, int parameter, int value)
{
    // Controllers 101 and 100 select the parameter and must come before controller 6, which
    // carries its value. Parameter 0 is the pitch bend range in semitones; parameter 6, sent on a
    // master channel, sets the number of member channels.
    return { controller (channel, 101, 0), controller (channel, 100, parameter), controller (channel, 6, value) };
}

// The wheel's centre is 8192 and its top 16383, so upwards it covers 8191 of 8192 steps: about
// 1.99976 of the master's two semitones. Downwards it reaches the full -2.
constexpr float masterTop = 2.0f * 8191.0f / 8192.0f;
} // namespace

TEST (MpeSynthesiser, MemberWheelsBendTheirOwnNotesAndTheMasterWheelTheWholeZone)
{
    MpeRig rig;
    rig.play ({ on (2, 60), on (3, 64), on (1, 67), on (10, 70) });

    // Half of the upward travel over a member's range of 48 semitones: 4096 / 8192 * 48 = 24.
    rig.play ({ wheel (2, 8192 + 4096) });
    EXPECT_EQ (rig.bend (2, 60), 24.0f);
    EXPECT_EQ (rig.bend (3, 64), 0.0f);
    EXPECT_EQ (rig.bend (1, 67), 0.0f);
    EXPECT_EQ (rig.bend (10, 70), 0.0f);

    rig.play ({ wheel (3, 0) });
    EXPECT_EQ (rig.bend (3, 64), -48.0f);

    // The master's bend is added to each member's own, giving about 25.99976 for channel 2 and
    // -46.00024 for channel 3. The sums are rounded, hence the comparisons with a tolerance.
    rig.play ({ wheel (1, 16383) });
    EXPECT_FLOAT_EQ (rig.bend (2, 60), 24.0f + masterTop);
    EXPECT_FLOAT_EQ (rig.bend (3, 64), -48.0f + masterTop);
    EXPECT_FLOAT_EQ (rig.bend (1, 67), masterTop) << "a note on the master channel follows the master's wheel";
    EXPECT_EQ (rig.bend (10, 70), 0.0f) << "outside the zone";

    rig.play ({ wheel (10, 0) });
    EXPECT_EQ (rig.bend (10, 70), -2.0f) << "outside the zone the wheel's two semitones as ever";
    EXPECT_FLOAT_EQ (rig.bend (2, 60), 24.0f + masterTop);

    // A note struck after the wheels moved starts where they stand.
    rig.play ({ on (2, 72) });
    EXPECT_FLOAT_EQ (rig.bend (2, 72), 24.0f + masterTop);
}

TEST (MpeSynthesiser, ANoteLetGoKeepsItsBendWhileTheNextOnItsChannelBendsAlone)
{
    MpeRig rig;
    // The wheel moves before the note is struck, so the note starts at 24 semitones.
    rig.play ({ wheel (2, 8192 + 4096), on (2, 60) });
    // Release and new strike share a channel and a block, so from here on two voices sound on
    // channel 2, and only the held one may follow its wheel.
    rig.play ({ off (2, 60), on (2, 62) });
    ASSERT_TRUE (rig.letGo (2, 60));

    rig.play ({ wheel (2, 0) });
    EXPECT_EQ (rig.bend (2, 62), -48.0f);
    EXPECT_EQ (rig.bend (2, 60), 24.0f) << "the released note keeps its own bend";

    // The master's -2 is added to both voices: -48 - 2 = -50 for the held note and 24 - 2 = 22 for
    // the released one.
    rig.play ({ wheel (1, 0) });
    EXPECT_EQ (rig.bend (2, 62), -50.0f);
    EXPECT_EQ (rig.bend (2, 60), 22.0f) << "the master's wheel still moves it";
}

// The modulation wheels reach the notes as the pitch wheels do; outside the zone a note follows the
// block's wheel, which the processor hands over. What the voices read is checked after a rendered block.
TEST (MpeSynthesiser, MemberModulationWheelsReachTheirOwnNotesAndTheMastersTheWholeZone)
{
    MpeRig rig;
    // Stands for the value the processor would hand over before a block.
    rig.shared.modWheel = 0.25f;
    rig.play ({ on (2, 60), on (3, 64), on (1, 67), on (10, 70) });
    EXPECT_EQ (rig.modulation (2, 60), 0.0f) << "no wheel moved in the zone yet";
    EXPECT_EQ (rig.modulation (10, 70), 0.25f) << "outside the zone the block's wheel";

    rig.play ({ controller (2, 1, 127) });
    EXPECT_EQ (rig.modulation (2, 60), 1.0f);
    EXPECT_EQ (rig.modulation (3, 64), 0.0f);
    EXPECT_EQ (rig.modulation (1, 67), 0.0f);
    EXPECT_EQ (rig.modulation (10, 70), 0.25f);

    // Unlike the bends, the two wheels are not added: the one moved last decides. Channel 2 stood
    // at 1.0 and falls to 64 / 127, about 0.504.
    rig.play ({ controller (1, 1, 64) });
    for (const auto& [channel, note] : { std::pair { 2, 60 }, std::pair { 3, 64 }, std::pair { 1, 67 } })
        EXPECT_EQ (rig.modulation (channel, note), 64.0f / 127.0f) << "the master's wheel reaches channel " << channel;
    EXPECT_EQ (rig.modulation (10, 70), 0.25f) << "but not outside the zone";

    // A member's wheel after its note was let go waits for the next note on its channel; the master's
    // still reaches the released note.
    rig.play ({ off (3, 64), controller (3, 1, 20) });
    EXPECT_EQ (rig.modulation (3, 64), 64.0f / 127.0f);
    rig.play ({ on (3, 72), on (4, 74) });
    EXPECT_EQ (rig.modulation (3, 72), 20.0f / 127.0f);
    EXPECT_EQ (rig.modulation (4, 74), 64.0f / 127.0f) << "a channel without its own wheel starts at the master's";
    // The newer master value also replaces the 20 that channel 3 had set for itself.
    rig.play ({ controller (1, 1, 100) });
    EXPECT_EQ (rig.modulation (3, 64), 100.0f / 127.0f);
    EXPECT_EQ (rig.modulation (3, 72), 100.0f / 127.0f);

    rig.play ({ controller (10, 1, 127) });
    EXPECT_EQ (rig.modulation (10, 70), 0.25f) << "outside the zone the processor's block wheel decides";
}

TEST (MpeSynthesiser, PressureShapesHeldNotesAndWaitsForTheNextWhenNoneIsHeld)
{
    MpeRig rig;
    // Pressure precedes the note on channel 4, so both its gain and its target start at 64 / 127,
    // without a fade from full loudness.
    rig.play ({ pressure (4, 64), on (4, 60), on (5, 62), on (1, 64), on (10, 66) });
    EXPECT_EQ (rig.sounding (4, 60).getPressure().gain, 64.0f / 127.0f) << "the pressure sent before the note";
    EXPECT_EQ (rig.sounding (4, 60).getPressure().target, 64.0f / 127.0f);
    EXPECT_EQ (rig.sounding (5, 62).getPressure().gain, 1.0f) << "no pressure yet: full loudness";

    rig.play ({ pressure (5, 100), pressure (1, 3), pressure (10, 3) });
    EXPECT_EQ (rig.sounding (5, 62).getPressure().target, 100.0f / 127.0f);
    EXPECT_FALSE (rig.sounding (1, 64).getPressure().isShaping()) << "the master channel's pressure shapes no note";
    EXPECT_FALSE (rig.sounding (10, 66).getPressure().isShaping()) << "nor does pressure outside the zone";

    // The order matters: once the key is up, the value 10 no longer belongs to the sounding note
    // and is kept for the next one on the channel.
    rig.play ({ off (5, 62), pressure (5, 10) });
    EXPECT_EQ (rig.sounding (5, 62).getPressure().target, 100.0f / 127.0f) << "a note let go keeps its last pressure";
    rig.play ({ on (5, 67) });
    EXPECT_EQ (rig.sounding (5, 67).getPressure().gain, 10.0f / 127.0f) << "the pressure sent after it waited for this note";

    // Note 67 has used up the waiting 10, and no pressure has come since, so note 69 starts at
    // full loudness.
    rig.play ({ off (5, 67), on (5, 69) });
    EXPECT_EQ (rig.sounding (5, 69).getPressure().gain, 1.0f) << "waiting pressure is taken once";
}

// A note is let go when its channel turns from outside to member, or from master or member to
// outside. Notes on channels whose part stays the same play on.
TEST (MpeSynthesiser, ChangingTheZonesLetsGoOfNotesWhoseChannelsChangeTheirPart)
{
    MpeRig rig;
    rig.play ({ wheel (2, 8192 + 4096), on (2, 60), on (1, 62), on (10, 64), on (12, 66), pressure (11, 40) });

    rig.play (rpn (1, 6, 9)); // members 2..10 now: channel 10 joins the zone
    EXPECT_TRUE (rig.letGo (10, 64));
    EXPECT_FALSE (rig.letGo (2, 60));
    EXPECT_FALSE (rig.letGo (1, 62));
    EXPECT_FALSE (rig.letGo (12, 66));

    // The wheel of channel 2 still stands halfway up, so the held note is bent anew without
    // another wheel message: 0.5 * 12 = 6 semitones.
    rig.play (rpn (2, 0, 12));
    EXPECT_EQ (rig.bend (2, 60), 6.0f) << "held notes follow a new range";

    rig.play ({ pressure (11, 40) });
    // Zero members remove the zone. Channels 1 and 2 lose their parts and their notes are let go,
    // while channel 12 was outside before and after.
    rig.play (rpn (1, 6, 0));
    EXPECT_TRUE (rig.letGo (2, 60));
    EXPECT_TRUE (rig.letGo (1, 62));
    EXPECT_FALSE (rig.letGo (12, 66));
    rig.play ({ on (11, 68) });
    EXPECT_FALSE (rig.sounding (11, 68).getPressure().isShaping()) << "pressure waiting on a channel that left the zone is gone";
}

TEST (MpeSynthesiser, TheMastersPedalsAndAllNotesOffReachTheWholeZone)
{
    MpeRig rig;
    rig.play ({ controller (1, 64, 127), on (2, 60), on (3, 62), on (10, 64) });
    // The keys come up while the master's pedal is down: notes on member channels must stay held,
    // and channel 10, beyond the members 2 to 8, must not.
    rig.play ({ off (2, 60), off (3, 62), off (10, 64) });
    EXPECT_FALSE (rig.letGo (2, 60)) << "held by the master's sustain pedal";
    EXPECT_FALSE (rig.letGo (3, 62));
    EXPECT_TRUE (rig.letGo (10, 64)) << "the pedal does not reach outside the zone";

    rig.play ({ controller (1, 64, 0) });
    EXPECT_TRUE (rig.letGo (2, 60));
    EXPECT_TRUE (rig.letGo (3, 62));

    rig.play ({ on (4, 65), on (11, 67) }, 480);
    // Controller 123 is All Notes Off. Sent on the master channel it lets go of the note on member
    // channel 4 but leaves channel 11 alone.
    rig.play ({ controller (1, 123, 0) });
    EXPECT_TRUE (rig.letGo (4, 65));
    EXPECT_FALSE (rig.letGo (11, 67));
}

// Channels outside the zones play to the last bit as they do without MPE, and without zones neither
// RPN 0, channel pressure nor a channel's modulation wheel changes anything: on both engines.
TEST (MpeSynthesiser, ChannelsOutsideTheZonesPlayAsWithoutMpe)
{
    for (const auto engine : { pig::VoiceEngine::exact, pig::VoiceEngine::fast })
    {
        // Each rendering gets a fresh rig, so nothing carries over from one to the next. It makes
        // 100 blocks of 480 samples, one second at 48000 Hz.
        const auto render = [engine] (int lowerMembers, bool withRpnAndPressure) {
            MpeRig rig (engine, lowerMembers);
            juce::AudioBuffer<float> all (2, 48000);
            for (int block = 0; block < 100; ++block)
            {
                std::vector<juce::MidiMessage> messages;
                if (block == 0)
                    messages = { on (12, 48), on (14, 67), on (16, 79) };
                // Sent in every variant, so bent notes are compared and not just steady ones. The
                // channels go round from 12 to 16, and the values wrap within the wheel's range:
                // block 14 sends 17318 - 16384 = 934 on channel 16.
                messages.push_back (wheel (12 + block % 5, (block * 1237) % 16384));
                if (withRpnAndPressure)
                {
                    // Bend ranges from 0 to 29 semitones, which would be heard through the wheel
                    // messages above if they took effect outside the zones.
                    for (const auto& m : rpn (12 + block % 5, 0, block % 30))
                        messages.push_back (m);
                    messages.push_back (pressure (12 + block % 5, block % 128));
                    // These go to channels 1 to 8, the master and members when there is a zone. No
                    // note sounds there, so the output must stay the same either way.
                    messages.push_back (controller (1 + block % 8, 1, (block * 37) % 128));
                }
                // Let go at sample 28800, so that the start of a release is compared as well.
                if (block == 60)
                    messages.push_back (off (14, 67));
                const auto part = rig.play (messages, 480);
                for (int c = 0; c < 2; ++c)
                    all.copyFrom (c, block * 480, part, c, 0, 480);
            }
            return all;
        };

        const auto plain = render (0, false);
        // Guards the comparison below, which silent renderings would pass too.
        ASSERT_GT (plain.getMagnitude (0, 48000), 0.01f);
        // Tried one at a time and together: the extra messages without a zone, the zone without
        // them, and both. The samples are compared as bytes, so even a difference in the last bit
        // fails.
        for (const auto& other : { render (0, true), render (7, false), render (7, true) })
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (std::memcmp (plain.getReadPointer (c), other.getReadPointer (c), sizeof (float) * 48000), 0)
                    << (engine == pig::VoiceEngine::fast ? "fast" : "exact") << " channel " << c;
    }
}
