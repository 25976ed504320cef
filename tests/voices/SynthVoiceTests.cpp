#include "voices/PigSynthVoice.h"
#include "voices/exact/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

// A steady 220 Hz tone standing in for a decoded recording, with a loop in its middle.
struct FakeRecordings
{
    // Parentheses are needed: braces would make a vector holding the single value 48000. The
    // length is one second at 48 kHz.
    std::vector<float> samples = std::vector<float> (48000);

    FakeRecordings()
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.5f * std::sin (2.0f * 3.14159265f * 220.0f * static_cast<float> (i) / 48000.0f);
    }

    void fill (pig::SharedControls& shared) const
    {
        for (auto* region : { &shared.grunt, &shared.oink, &shared.squeal })
        {
            region->data = samples.data();
            region->length = static_cast<int32_t> (samples.size());
            region->sampleRate = 48000.0f;
            region->baseFrequency = 220.0f;
            region->loopStart = 0.2f;
            region->loopEnd = 0.8f;
        }
    }
};

// The processor's arrangement in small: shared controls, pig voices and the pig sound.
struct SynthRig
{
    // Members are destroyed in reverse order, so the synthesiser and its voices go before the
    // controls and samples they point to.
    pig::SharedControls shared;
    FakeRecordings recordings;
    juce::Synthesiser synth;

    explicit SynthRig (int numVoices = 1)
    {
        recordings.fill (shared);
        for (int i = 0; i < numVoices; ++i)
            synth.addVoice (new PigSynthVoice (&shared));
        synth.addSound (new PigSound());
        synth.setNoteStealingEnabled (true);
        synth.setCurrentPlaybackSampleRate (rate);
    }

    PigSynthVoice& voice (int index = 0) { return *static_cast<PigSynthVoice*> (synth.getVoice (index)); }

    juce::AudioBuffer<float> render (int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, numSamples);
        return buffer;
    }

    // Through the MIDI path, which also remembers the wheel for later note-ons.
    void send (const juce::MidiMessage& message)
    {
        // The one-sample block carries the message and also moves any sounding voice on by one
        // sample.
        juce::AudioBuffer<float> buffer (2, 1);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        synth.renderNextBlock (buffer, midi, 0, 1);
    }

    int activeVoices() const
    {
        int count = 0;
        for (int i = 0; i < synth.getNumVoices(); ++i)
            count += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return count;
    }
};

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

int lastNonZeroSample (const juce::AudioBuffer<float>& buffer)
{
    int last = -1;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                last = std::max (last, i);
    return last;
}
} // namespace

TEST (SynthVoice, CallByKeyFollowsRegisterForBothSources)
{
    struct Case
    {
        int note;
        int call; // 1 grunt, 2 oink, 3 squeal
    };
    // The pairs straddle the borders: 47 is the last grunt and 48 the first oink, 71 the last oink
    // and 72 the first squeal.
    const Case cases[] = { { 47, 1 }, { 48, 2 }, { 71, 2 }, { 72, 3 } };

    for (bool recorded : { false, true })
        for (const auto& c : cases)
        {
            SynthRig rig;
            rig.shared.controls.call = 0;
            rig.shared.useRecordings = recorded;
            rig.synth.noteOn (1, c.note, 0.8f);

            const auto& voice = rig.voice();
            ASSERT_EQ (voice.isUsingSample(), recorded) << "note " << c.note;
            if (recorded)
            {
                // Listed in call order, so call 1 is entry 0. Comparing addresses shows that the
                // voice points at the shared region itself, not at a copy.
                const pig::SampleRegion* regions[] = { &rig.shared.grunt, &rig.shared.oink, &rig.shared.squeal };
                EXPECT_EQ (voice.getSampled().region, regions[c.call - 1]) << "note " << c.note;
                EXPECT_TRUE (voice.getSampled().active);
            }
            else
            {
                EXPECT_EQ (voice.getSynth().callType, c.call) << "note " << c.note;
                EXPECT_TRUE (voice.getSynth().active);
            }
        }
}

TEST (SynthVoice, RecordedSourceNeedsAllThreeRegions)
{
    struct Case
    {
        bool useRecordings;
        pig::SampleRegion pig::SharedControls::*missing; // null: all present
        bool expectSample;
    };
    const Case cases[] = {
        { true, nullptr, true },
        { false, nullptr, false },
        { true, &pig::SharedControls::grunt, false },
        { true, &pig::SharedControls::oink, false },
        { true, &pig::SharedControls::squeal, false },
    };

    for (const auto& c : cases)
    {
        SynthRig rig;
        rig.shared.useRecordings = c.useRecordings;
        if (c.missing != nullptr)
            rig.shared.*c.missing = pig::SampleRegion {};

        // By key, 60 asks for an oink, yet a missing grunt or squeal must also send the note to
        // the synthesised source.
        rig.synth.noteOn (1, 60, 0.8f);
        const auto& voice = rig.voice();
        EXPECT_EQ (voice.isUsingSample(), c.expectSample);
        EXPECT_EQ (voice.getSampled().active, c.expectSample);
        EXPECT_EQ (voice.getSynth().active, ! c.expectSample);

        const auto out = rig.render (2048);
        EXPECT_GT (out.getMagnitude (0, 0, 2048), 0.0f);
        EXPECT_TRUE (allFinite (out));
    }
}

TEST (SynthVoice, SecondNoteOnSameVoiceGetsNewSeed)
{
    SynthRig first;
    SynthRig twin;

    first.synth.noteOn (1, 60, 0.8f);
    const auto firstCall = first.render (4096);
    // Channel 0 means all channels, and without a tail the rig's only voice is free at once, so
    // the second note starts on that same voice.
    first.synth.allNotesOff (0, false);
    first.synth.noteOn (1, 60, 0.8f);
    const auto secondCall = first.render (4096);

    twin.synth.noteOn (1, 60, 0.8f);
    const auto twinCall = twin.render (4096);

    // A fresh voice repeats the first call exactly, so a difference can only come from the seed.
    bool twinSame = true, secondSame = true;
    for (int i = 0; i < 4096; ++i)
    {
        twinSame = twinSame && twinCall.getSample (0, i) == firstCall.getSample (0, i);
        secondSame = secondSame && secondCall.getSample (0, i) == firstCall.getSample (0, i);
    }
    EXPECT_TRUE (twinSame);
    EXPECT_FALSE (secondSame);
    EXPECT_NE (PigSynthVoice::seedFor (1, 60), PigSynthVoice::seedFor (2, 60));
}

TEST (SynthVoice, SeedIsNeverZero)
{
    // xorshift32 never leaves a zero state: a zero seed would freeze every random draw of the note
    // (breaths, flutter, jitter), so no note counter on any key may give one.
    const auto seedIsLive = [] (uint32_t counter, int note)
    {
        uint32_t state = PigSynthVoice::seedFor (counter, note);
        // xorshift maps zero to zero and every other state to a non-zero one, so zero after one
        // draw means that the seed was zero.
        pig::draw (state);
        return state != 0;
    };

    // Odd only: a modular inverse, so the counter that zeroes a linear mix can be solved for.
    const auto inverse = [] (uint32_t odd)
    {
        // An odd number times itself is 1 modulo 8, so it is its own inverse in the lowest 3 bits.
        // Each Newton step doubles the correct bits, to 6, 12, 24 and 48, so five rounds more than
        // cover 32.
        uint32_t x = odd;
        for (int i = 0; i < 5; ++i)
            x *= 2u - odd * x;
        return x;
    };

    for (int note = 0; note < 128; ++note)
    {
        for (uint32_t counter = 0; counter < 2048; ++counter)
        {
            ASSERT_TRUE (seedIsLive (counter, note)) << "note " << note << ", counter " << counter;
            // Unsigned subtraction wraps, so counter 1 becomes 4294967295: this covers the last
            // counters before the count rolls over.
            ASSERT_TRUE (seedIsLive (0u - counter, note)) << "note " << note << ", counter " << (0u - counter);
        }

        // Seeds that step evenly from one note on a key to the next pass zero once in 2^32 notes: there.
        const uint32_t start = PigSynthVoice::seedFor (0, note);
        const uint32_t step = PigSynthVoice::seedFor (1, note) - start;
        if ((step & 1u) != 0)
        {
            // Solves start + step * counter = 0 modulo 2^32, which needs an odd step to have an
            // inverse. With start 10 and step 3 the counter is 4294967286 / 3 = 1431655762, and 10
            // + 3 * 1431655762 is exactly 2^32. The counters on either side are tried as well.
            const uint32_t wrap = (0u - start) * inverse (step);
            for (const uint32_t counter : { wrap - 1u, wrap, wrap + 1u })
                EXPECT_TRUE (seedIsLive (counter, note)) << "note " << note << ", counter " << counter;
        }
    }
}

TEST (SynthVoice, PanGainsFollowKeyWithConstantPower)
{
    struct Case
    {
        int note;
        float left, right;
    };
    // Keys 0 and 12 expect the same gains, and so do 108 and 127: the pan has reached its limit by
    // 48 keys either side of 60.
    const Case cases[] = {
        { 60, 0.42f, 0.42f },   { 12, 0.518f, 0.290f }, { 0, 0.518f, 0.290f },
        { 108, 0.290f, 0.518f }, { 127, 0.290f, 0.518f },
    };

    for (const auto& c : cases)
    {
        SynthRig rig;
        rig.synth.noteOn (1, c.note, 0.8f);
        const auto& voice = rig.voice();
        EXPECT_NEAR (voice.getGainLeft(), c.left, 1e-3f) << "note " << c.note;
        EXPECT_NEAR (voice.getGainRight(), c.right, 1e-3f) << "note " << c.note;
        // The squares must add up to the centre's 2 * 0.42 * 0.42 = 0.3528, so panning leaves the
        // power alone. The table's 0.518 and 0.290 give 0.3524, the difference being their
        // rounding.
        EXPECT_NEAR (voice.getGainLeft() * voice.getGainLeft() + voice.getGainRight() * voice.getGainRight(),
                     2.0f * 0.42f * 0.42f, 1e-5f)
            << "note " << c.note;
    }

    SynthRig low, high;
    low.synth.noteOn (1, 30, 0.8f);
    high.synth.noteOn (1, 90, 0.8f);
    EXPECT_FLOAT_EQ (low.voice().getGainLeft(), high.voice().getGainRight());
    EXPECT_GT (low.voice().getGainLeft(), low.voice().getGainRight());
}

TEST (SynthVoice, PitchWheelBendsBothGeneratorsByTwoSemitones)
{
    EXPECT_EQ (PigSynthVoice::pitchWheelToSemitones (8192), 0.0f);
    EXPECT_EQ (PigSynthVoice::pitchWheelToSemitones (0), -2.0f);
    // The top of the wheel is 8191 steps above the centre but 8192 make two semitones, so it stops
    // at about 1.99976, just within the tolerance.
    EXPECT_NEAR (PigSynthVoice::pitchWheelToSemitones (16383), 2.0f, 2.5e-4f);

    SynthRig rig;
    // Sent before the note: the synthesiser keeps the wheel's position and hands it to the voice
    // at note-on.
    rig.send (juce::MidiMessage::pitchWheel (1, 0));
    rig.synth.noteOn (1, 60, 0.8f);
    EXPECT_EQ (rig.voice().getSynth().pitchBend, -2.0f);

    rig.send (juce::MidiMessage::pitchWheel (1, 8192));
    EXPECT_EQ (rig.voice().getSynth().pitchBend, 0.0f);
    EXPECT_EQ (rig.voice().getSampled().pitchBend, 0.0f);

    // A bend of 0 could also be one that was never set, so the wheel leaves the centre again to
    // show that the recorded generator follows too.
    rig.send (juce::MidiMessage::pitchWheel (1, 0));
    EXPECT_EQ (rig.voice().getSampled().pitchBend, -2.0f);
}

TEST (SynthVoice, MixesIntoChannelsZeroAndOneOnlyWithPanOrMonoGain)
{
    for (int channels : { 1, 2, 4 })
        for (bool recorded : { false, true })
        {
            SynthRig rig;
            rig.shared.useRecordings = recorded;
            rig.synth.noteOn (1, 40, 0.9f);

            // A copy of the generator, run alongside, is what the voice must have added.
            pig::Voice synthCopy = rig.voice().getSynth();
            // Both copies have to be taken after note-on and before rendering, so that they start
            // in the voice's exact state.
            auto sampledCopy = std::make_unique<pig::SampleVoice> (rig.voice().getSampled());

            const int n = 1024;
            juce::AudioBuffer<float> buffer (channels, n);
            // The first two channels start at 0 and so end up holding just what the voice added;
            // the others start at 0.25 so that a stray write would show.
            for (int c = 0; c < channels; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), c < 2 ? 0.0f : 0.25f, n);
            juce::MidiBuffer none;
            rig.synth.renderNextBlock (buffer, none, 0, n);

            const float gl = rig.voice().getGainLeft();
            const float gr = rig.voice().getGainRight();
            for (int i = 0; i < n; ++i)
            {
                const float s = recorded ? sampledCopy->nextSample() : synthCopy.nextSample();
                if (channels == 1)
                {
                    // Mono uses the centre gain, although key 40 would be panned to the left in
                    // stereo.
                    ASSERT_EQ (buffer.getSample (0, i), 0.42f * s) << "sample " << i;
                    continue;
                }
                ASSERT_EQ (buffer.getSample (0, i), gl * s) << channels << " channels, sample " << i;
                ASSERT_EQ (buffer.getSample (1, i), gr * s) << channels << " channels, sample " << i;
                for (int c = 2; c < channels; ++c)
                    ASSERT_EQ (buffer.getSample (c, i), 0.25f) << "channel " << c;
            }
            EXPECT_GT (buffer.getMagnitude (0, 0, n), 0.0f);
        }
}

TEST (SynthVoice, ReleaseWithTailOffFreesVoiceMidBlock)
{
    for (bool recorded : { false, true })
    {
        SynthRig rig;
        rig.shared.useRecordings = recorded;
        rig.shared.controls.release = 0.01f;
        rig.synth.noteOn (1, 60, 0.8f);
        rig.render (4800);
        EXPECT_TRUE (rig.voice().isVoiceActive()) << "a held key never ends on its own";

        rig.synth.noteOff (1, 60, 0.5f, true);
        EXPECT_TRUE (rig.voice().isVoiceActive()) << "the release rings first";

        const auto tail = rig.render (48000);
        EXPECT_FALSE (rig.voice().isVoiceActive());
        // At 48 kHz the 10 ms release is 480 samples; the limits, 1 ms and 250 ms, only rule out a
        // note cut dead and one that hangs on.
        const int last = lastNonZeroSample (tail);
        EXPECT_GT (last, 48) << "the release must be heard";
        EXPECT_LT (last, 12000) << "a 10 ms release is long over";

        EXPECT_EQ (rig.render (512).getMagnitude (0, 512), 0.0f);
    }
}

TEST (SynthVoice, StopWithoutTailOffFreesVoiceAtOnce)
{
    for (bool recorded : { false, true })
    {
        SynthRig rig;
        rig.shared.useRecordings = recorded;
        rig.synth.noteOn (1, 60, 0.8f);
        rig.render (4800);

        rig.synth.noteOff (1, 60, 0.5f, false);
        EXPECT_FALSE (rig.voice().isVoiceActive());
        EXPECT_FALSE (rig.voice().getSynth().active);
        EXPECT_FALSE (rig.voice().getSampled().active);
        EXPECT_EQ (rig.render (512).getMagnitude (0, 512), 0.0f);
    }
}

TEST (SynthVoice, RateOfZeroKeepsLastPositiveRate)
{
    SynthRig rig;
    auto& voice = rig.voice();
    voice.setCurrentPlaybackSampleRate (0.0);
    // The base class reports the 0 it was given, while the generators stay on the last rate they
    // can run at.
    EXPECT_EQ (voice.getSampleRate(), 0.0);
    EXPECT_EQ (voice.getSynth().sampleRate, 48000.0f);
    EXPECT_EQ (voice.getSampled().sampleRate, 48000.0f);

    // The latest positive rate is the one kept, not the first: 44100 replaces 48000 and survives
    // the 0.
    voice.setCurrentPlaybackSampleRate (44100.0);
    voice.setCurrentPlaybackSampleRate (0.0);
    rig.synth.noteOn (1, 60, 0.8f);
    EXPECT_TRUE (voice.isVoiceActive());
    EXPECT_EQ (voice.getSynth().sampleRate, 44100.0f);

    const auto out = rig.render (4096);
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, 0, 4096), 0.0f);
}

TEST (SynthVoice, VoiceWithoutAnyPositiveRateDoesNotStart)
{
    for (bool recorded : { false, true })
    {
        pig::SharedControls shared;
        FakeRecordings recordings;
        recordings.fill (shared);
        shared.useRecordings = recorded;

        juce::Synthesiser synth; // its rate stays 0, as before a host has prepared it
        synth.addVoice (new PigSynthVoice (&shared));
        synth.addSound (new PigSound());
        synth.getVoice (0)->setCurrentPlaybackSampleRate (0.0);

        synth.noteOn (1, 60, 0.8f);
        // juce::Synthesiser marks the voice as playing before it calls startNote, so a voice that
        // can't start has to give the note up itself, or it would stay busy.
        EXPECT_FALSE (synth.getVoice (0)->isVoiceActive());

        juce::AudioBuffer<float> buffer (2, 1024);
        buffer.clear();
        juce::MidiBuffer none;
        synth.renderNextBlock (buffer, none, 0, 1024);
        EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
    }
}

TEST (SynthVoice, ThirtyThirdHeldNoteStealsAVoice)
{
    SynthRig rig (32);
    for (int i = 0; i < 32; ++i)
        rig.synth.noteOn (1, 40 + i, 0.8f);
    rig.render (512);
    EXPECT_EQ (rig.activeVoices(), 32);

    rig.synth.noteOn (1, 100, 0.8f);
    EXPECT_EQ (rig.activeVoices(), 32);

    int playingNew = 0, playingOld = 0;
    for (int i = 0; i < 32; ++i)
    {
        const int note = rig.synth.getVoice (i)->getCurrentlyPlayingNote();
        playingNew += note == 100 ? 1 : 0;
        // Key 100 lies outside 40..71, so the two counts can't overlap; 1 and 31 together mean
        // that exactly one old note gave way.
        playingOld += (note >= 40 && note < 72) ? 1 : 0;
    }
    EXPECT_EQ (playingNew, 1);
    EXPECT_EQ (playingOld, 31);

    const auto out = rig.render (512);
    EXPECT_TRUE (allFinite (out));
}
