#pragma once

#include "engine/BorstenharfeProcessor.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace testing_support
{
// An audio thread as a host runs one: it renders block after block without pause until stopped (and
// at least 64 blocks), each block's MIDI from `eventsFor`, and counts every sample that is not
// finite or lies beyond full scale.
class RunningAudio
{
public:
    using Events = std::function<void (long block, juce::MidiBuffer& midi)>;

    RunningAudio (BorstenharfeProcessor& processor, int blockSize, Events eventsFor)
        : thread ([this, &processor, blockSize, eventsFor]
                  {
                      juce::AudioBuffer<float> buffer (2, blockSize);
                      juce::MidiBuffer midi;
                      midi.ensureSize (4096);
                      for (long block = 0; running.load() || block < 64; ++block)
                      {
                          midi.clear();
                          eventsFor (block, midi);
                          processor.processBlock (buffer, midi);

                          for (int c = 0; c < 2; ++c)
                              for (int i = 0; i < buffer.getNumSamples(); ++i)
                                  if (const float s = buffer.getSample (c, i); ! std::isfinite (s) || std::abs (s) > 1.0f)
                                      bad.fetch_add (1);
                          rendered.fetch_add (1);
                      }
                  })
    {
    }

    ~RunningAudio() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    bool isRunning() const { return running.load(); }
    long blocks() const { return rendered.load(); }
    long badSamples() const { return bad.load(); }

private:
    std::atomic<bool> running { true };
    std::atomic<long> rendered { 0 };
    std::atomic<long> bad { 0 };
    std::thread thread;
};
} // namespace testing_support
