/*
 * Plays notes through whole processors and judges the rendered samples: that notes sound, that the
 * output gain moves as planned, and that full scale is never passed. A processor keeps its voices
 * and gain between blocks, so consecutive renders continue one performance and a new preparation
 * begins another. Where an exact result is needed, a second processor gets the same notes and
 * differs in one respect, and the two outputs are compared sample by sample. Parameters that must
 * hold from the first sample are set before the processor is prepared.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_support;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// Largest absolute sample over all channels, and 0 for a buffer without channels, so one number
// tells silence from sound.
float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
    return peak;
}

// The MIDI is taken by value because processBlock gets a mutable reference; the caller's buffer
// can then be rendered again into a twin. Each call carries on where the processor's last block
// ended. The length may exceed the prepared block size, as the renders of 2048 and 4096 samples
// do.
juce::AudioBuffer<float> renderNext (BorstenharfeProcessor& processor, juce::MidiBuffer midi = {}, int channels = 2,
                                     int numSamples = blockSize)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    processor.processBlock (buffer, midi);
    return buffer;
}

juce::MidiBuffer chord (std::initializer_list<int> notes, juce::uint8 velocity = 100)
{
    juce::MidiBuffer midi;
    for (int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, velocity), 0);
    return midi;
}

// The gain the output stage applied, recovered against a twin that kept 0 dB.
// Only samples well inside tanh's useful range give a precise ratio.
void expectGainFactors (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& twin, int firstIndex,
                        const std::function<float (int)>& expectedGain)
{
    // Counted over all channels, so the closing check can tell a real comparison from one where
    // every sample was skipped.
    int compared = 0;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const float reference = twin.getSample (c, i);
            if (std::abs (reference) < 0.02f || std::abs (reference) > 0.9f)
                continue;
            // The output is tanh of gain times signal, so atanh undoes the clipping and the ratio
            // leaves the gain. A signal of 0.5 gives 0.4621 in the twin and, at a gain of 0.0631,
            // 0.0315 here; the ratio of the two atanh values is 0.0631 again.
            const double gain = std::atanh (static_cast<double> (out.getSample (c, i))) / std::atanh (static_cast<double> (reference));
            const double expected = expectedGain (firstIndex + i);
            // The tolerance is relative, 0.2 percent, so it stays as strict at -24 dB as at 0 dB.
            // A failure returns from this helper only, not from the test that called it.
            ASSERT_NEAR (gain, expected, 2e-3 * expected) << "sample " << firstIndex + i << ", channel " << c;
            ++compared;
        }
    // For a stereo block of 512 samples, more than 128 of the 1024 values must have been usable.
    EXPECT_GT (compared, out.getNumSamples() / 4);
}
} // namespace

TEST (VoicePlayback, OnScreenKeyboardNoteSoundsInTheNextBlock)
{
    BorstenharfeProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    // With no note played the output is exactly zero, so what sounds in the next block comes from
    // the key alone.
    EXPECT_EQ (peakOf (renderNext (processor)), 0.0f);

    processor.keyboardState.noteOn (1, 60, 0.8f);
    const auto out = renderNext (processor);
    EXPECT_GT (peakOf (out), 0.01f);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60));
}

// SysEx and other long events are passed over; the notes around them play as without them.
TEST (VoicePlayback, NotesAroundSysExPlayAsWithoutIt)
{
    // Each run has a fresh processor, so nothing carries over. The checks inside are EXPECT, since
    // a fatal ASSERT can't be used in a lambda that returns a value.
    const auto play = [] (bool withSysEx) {
        BorstenharfeProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        auto midi = chord ({ 48, 60 });
        if (withSysEx)
        {
            const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x01, 0x02, 0xf7 };
            // One message shares sample 0 with the chord and follows it there, the other lies
            // between the chord and the note at 200.
            midi.addEvent (sysex, static_cast<int> (sizeof (sysex)), 0);
            midi.addEvent (sysex, static_cast<int> (sizeof (sysex)), 100);
        }
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 200);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48), 300);
        auto out = renderNext (processor, midi);
        EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 72));
        EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 48));
        return out;
    };

    const auto plain = play (false);
    const auto withSysEx = play (true);
    EXPECT_GT (peakOf (plain), 0.01f);
    // Equality is exact: a note moved by a single sample would already show.
    for (int c = 0; c < plain.getNumChannels(); ++c)
        for (int i = 0; i < plain.getNumSamples(); ++i)
            ASSERT_EQ (withSysEx.getSample (c, i), plain.getSample (c, i)) << "channel " << c << ", sample " << i;
}

TEST (VoicePlayback, GainChangeRampsLinearlyOver20msAcrossBlocks)
{
    BorstenharfeProcessor processor, twin;
    for (auto* p : { &processor, &twin })
    {
        setValue (*p, "stall", 0.0f);
        p->prepareToPlay (rate, blockSize);
    }

    const auto notes = chord ({ 48, 55, 60, 64 });
    auto a = renderNext (processor, notes);
    auto b = renderNext (twin, notes);
    // Eight further blocks take the chord well past its start, and the check after them proves
    // both processors still agree to the bit. Without that, the later ratio would measure more
    // than the gain.
    for (int i = 0; i < 8; ++i)
    {
        a = renderNext (processor);
        b = renderNext (twin);
    }
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << "twins must sound alike before the change";

    setValue (processor, "gain", -24.0f);
    const float target = juce::Decibels::decibelsToGain (-24.0f);
    // 20 ms at 48 kHz are 960 samples. The target is about 0.0631, so each step is about
    // -0.000976.
    const float step = (target - 1.0f) / 960.0f;
    // The first sample after the change has already moved one step, to about 0.99902; sample 959
    // reaches the target and everything later stays there.
    const auto ramp = [&] (int k) { return k < 960 ? 1.0f + step * static_cast<float> (k + 1) : target; };

    // The ramp crosses the first block boundary and ends at index 447 of the second block; the
    // third shows the gain holding. The index passed on counts from the change, not from the
    // block's start.
    for (int block = 0; block < 3; ++block)
    {
        const auto out = renderNext (processor);
        const auto reference = renderNext (twin);
        SCOPED_TRACE ("block " + std::to_string (block));
        expectGainFactors (out, reference, block * blockSize, ramp);
    }
}

TEST (VoicePlayback, FirstBlockAfterPrepareStartsAtCurrentGain)
{
    BorstenharfeProcessor processor, twin;
    for (auto* p : { &processor, &twin })
    {
        setValue (*p, "stall", 0.0f);
        p->prepareToPlay (rate, blockSize);
        renderNext (*p);
    }

    // The smoother stood at 0 dB; preparing again must not ramp down from there.
    setValue (processor, "gain", -24.0f);
    for (auto* p : { &processor, &twin })
        p->prepareToPlay (rate, blockSize);

    // The whole stretch is longer than a 20 ms ramp, and the expected gain is the target from
    // sample 0 on, so any leftover ramp fails at once.
    const auto notes = chord ({ 48, 55, 60, 64 });
    const auto out = renderNext (processor, notes, 2, 2048);
    const auto reference = renderNext (twin, notes, 2, 2048);
    const float target = juce::Decibels::decibelsToGain (-24.0f);
    expectGainFactors (out, reference, 0, [target] (int) { return target; });
}

TEST (VoicePlayback, LoudChordsNeverExceedFullScale)
{
    for (float source : { 0.0f, 1.0f })
    {
        BorstenharfeProcessor processor;
        setValue (processor, "source", source);
        setValue (processor, "gain", 6.0f);
        setValue (processor, "stall", 1.0f);
        setValue (processor, "spike", 1.0f);
        setValue (processor, "rough", 1.0f);
        processor.prepareToPlay (rate, blockSize);

        juce::MidiBuffer midi;
        // Thirty-two notes at full velocity, keys 24 to 117 in steps of three, each starting one
        // sample after the last.
        for (int i = 0; i < 32; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 24 + 3 * i, static_cast<juce::uint8> (127)), i);

        float peak = 0.0f;
        for (int block = 0; block < 100; ++block)
        {
            const auto out = renderNext (processor, block == 0 ? midi : juce::MidiBuffer {});
            // Checked on its own because std::max keeps the old peak when compared with a NaN,
            // which would go unnoticed below.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
            peak = std::max (peak, peakOf (out));
        }
        EXPECT_LE (peak, 1.0f) << "source " << source;
        // The lower bound gives the upper one its meaning: a quiet chord would stay under full
        // scale without testing the limit.
        EXPECT_GT (peak, 0.9f) << "source " << source << ": the chord should drive the clipper hard";
    }
}

TEST (VoicePlayback, MonoLayoutPlaysIntoChannelZero)
{
    BorstenharfeProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout is chosen before preparation, and a refusal ends the test, since the buffer
    // rendered below has just one channel.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    ASSERT_EQ (processor.getTotalNumOutputChannels(), 1);
    setValue (processor, "stall", 0.0f);
    processor.prepareToPlay (rate, blockSize);

    BorstenharfeProcessor stereo;
    setValue (stereo, "stall", 0.0f);
    stereo.prepareToPlay (rate, blockSize);

    // At key 60 both stereo sides carry 0.42 of the voice, as the one mono channel does.
    const auto mono = renderNext (processor, chord ({ 60 }), 1, 4096);
    const auto wide = renderNext (stereo, chord ({ 60 }), 2, 4096);
    EXPECT_GT (peakOf (mono), 0.01f);
    for (int i = 0; i < 4096; ++i)
        ASSERT_NEAR (mono.getSample (0, i), wide.getSample (0, i), 1e-5f) << "sample " << i;
}
