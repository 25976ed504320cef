#pragma once

#include "support/AllocationCounter.h"
#include "support/ProcessorFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// Drives a processor the way a careless host and a wild player would: random parameter moves every
// 32 samples and a dense random MIDI stream, in blocks of any size. Every output sample is checked
// as it leaves, and every allocation inside processBlock is counted.
namespace testing_support
{

struct OutputFaults
{
    long nonFinite = 0;
    long subnormal = 0;
    long overFullScale = 0;
    long allocations = 0;
    int mostVoicesBusy = 0;

    bool any() const { return nonFinite + subnormal + overFullScale + allocations > 0; }
};

inline ::std::ostream& operator<< (::std::ostream& os, const OutputFaults& f)
{
    return os << "non-finite " << f.nonFinite << ", subnormal " << f.subnormal << ", above 1 " << f.overFullScale
              << ", allocations " << f.allocations;
}

class MidiStorm
{
public:
    MidiStorm (BorstenharfeProcessor& p, int seed, int channels, int initialBlockSize)
        : processor (p), random (seed), buffer (channels, initialBlockSize), blockSize (initialBlockSize)
    {
        midi.ensureSize (65536);
    }

    // Which parameters the automation may move; by default all but "call" and "source".
    juce::StringArray automated { "tune", "spike", "age", "rough", "snout", "breath", "release", "stall", "gain" };

    void setBlockSize (int channels, int newBlockSize)
    {
        blockSize = newBlockSize;
        buffer.setSize (channels, blockSize, false, false, true);
    }

    // Plays the storm for the given number of samples.
    void play (int numSamples)
    {
        const int end = position + numSamples;
        while (position < end)
        {
            const int n = std::min (blockSize, end - position);
            automate (n);
            midi.clear();
            addEvents (n);
            render (n);
        }
    }

    // Plays one block of the caller's events instead of the storm's own, checked like the storm.
    void playBlock (const juce::MidiBuffer& events)
    {
        midi.clear();
        midi.addEvents (events, 0, blockSize, 0);
        render (blockSize);
    }

    // Lets go of everything: note-offs for held keys, sustain up and all-notes-off on every channel.
    void releaseAll()
    {
        midi.clear();
        for (const auto& held : heldNotes)
            midi.addEvent (juce::MidiMessage::noteOff (held.channel, held.note), 0);
        heldNotes.clear();
        for (int channel = 1; channel <= 16; ++channel)
        {
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        }
        render (blockSize);
    }

    // Renders without events until no voice is busy, at most maxSamples; true when all are free.
    bool renderUntilVoicesFree (int maxSamples)
    {
        for (int rendered = 0; rendered < maxSamples;)
        {
            if (busyVoices() == 0)
                return true;
            const int n = blockSize;
            midi.clear();
            render (n);
            rendered += n;
        }
        return busyVoices() == 0;
    }

    // Renders without events until a whole 10 ms window stays below the threshold, at most
    // maxSamples; returns the peak of the last window.
    float renderUntilSilent (float threshold, int maxSamples, double sampleRate)
    {
        const int window = std::max (blockSize, static_cast<int> (sampleRate * 0.01));
        float peak = 0.0f;
        for (int rendered = 0; rendered < maxSamples;)
        {
            peak = 0.0f;
            for (int inWindow = 0; inWindow < window; inWindow += blockSize)
            {
                midi.clear();
                render (blockSize);
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    peak = std::max (peak, buffer.getMagnitude (c, 0, blockSize));
            }
            rendered += window;
            if (peak < threshold)
                break;
        }
        return peak;
    }

    int busyVoices() const
    {
        int busy = 0;
        const auto& synth = processor.getSynthesiser();
        for (int i = 0; i < synth.getNumVoices(); ++i)
            busy += synth.getVoice (i)->isVoiceActive() ? 1 : 0;
        return busy;
    }

    OutputFaults faults;

private:
    struct HeldNote
    {
        int channel;
        int note;
    };

    void automate (int n)
    {
        // One move for every 32-sample mark the block covers; the processor reads them per block.
        for (int t = position; t < position + n; ++t)
            if (t % 32 == 0)
            {
                auto& p = parameter (processor, automated[random.nextInt (automated.size())]);
                p.setValueNotifyingHost (random.nextFloat());
            }
    }

    void addEvents (int n)
    {
        // A chord of 40 keys over all channels at the very start: more notes than voices.
        if (position == 0)
            for (int i = 0; i < 40; ++i)
                noteOn (i % 16 + 1, 20 + i * 2, 0);

        // About one event every 24 samples, whatever the block size.
        eventBudget += n / 24.0;
        for (; eventBudget >= 1.0; eventBudget -= 1.0)
        {
            const int at = random.nextInt (n);
            const int channel = 1 + random.nextInt (16);
            const int kind = random.nextInt (100);
            if (kind < 45)
                noteOn (channel, random.nextInt (128), at);
            else if (kind < 75 && ! heldNotes.empty())
            {
                const int index = random.nextInt (static_cast<int> (heldNotes.size()));
                midi.addEvent (juce::MidiMessage::noteOff (heldNotes[(size_t) index].channel, heldNotes[(size_t) index].note), at);
                heldNotes.erase (heldNotes.begin() + index);
            }
            else if (kind < 85)
                midi.addEvent (juce::MidiMessage::pitchWheel (channel, random.nextInt (16384)), at);
            else if (kind < 93)
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, random.nextInt (128)), at);
            else if (kind < 99)
                midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, random.nextBool() ? 127 : 0), at);
            else
                midi.addEvent (juce::MidiMessage::allNotesOff (channel), at);
        }
    }

    void noteOn (int channel, int note, int at)
    {
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (1 + random.nextInt (127))), at);
        if (heldNotes.size() < 256)
            heldNotes.push_back ({ channel, note });
    }

    void render (int n)
    {
        if (n != buffer.getNumSamples())
            buffer.setSize (buffer.getNumChannels(), n, true, false, true);

        {
            ScopedAllocationCount allocations;
            processor.processBlock (buffer, midi);
            faults.allocations += allocations.count();
        }

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                const float s = samples[i];
                faults.nonFinite += std::isfinite (s) ? 0 : 1;
                faults.subnormal += std::fpclassify (s) == FP_SUBNORMAL ? 1 : 0;
                faults.overFullScale += std::abs (s) > 1.0f ? 1 : 0;
            }
        }

        faults.mostVoicesBusy = std::max (faults.mostVoicesBusy, busyVoices());
        position += n;
    }

    BorstenharfeProcessor& processor;
    juce::Random random;
    juce::AudioBuffer<float> buffer;
    int blockSize;
    juce::MidiBuffer midi;
    std::vector<HeldNote> heldNotes;
    int position = 0;
    double eventBudget = 0.0;
};

} // namespace testing_support
