#pragma once

#include "app/SettingsWriter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

// Keeps the standalone's settings file up to date while the program runs, so that a crash, a kill or
// a power cut loses at most the last moment. About a second after the settings last changed (and
// every eight seconds while they keep changing, as while a knob is turned) the file is written
// atomically by a SettingsWriter, off the message thread. While nothing changes, nothing is written.
//
// What counts as a change is whatever gather() puts into the settings that differs from before: the
// processor's whole state (parameters, tuning, MPE zones) and the device setup, however they
// changed, on whichever thread. It all happens on the message thread; the audio thread is never
// asked for anything.
class SettingsAutosave : private juce::Timer
{
public:
    // gather puts what the program holds now into the settings; report hears when writing the file
    // starts failing (false) and when it works again (true).
    SettingsAutosave (juce::PropertiesFile& settings, std::function<void()> gather,
                      std::function<void (bool written)> report = {});
    ~SettingsAutosave() override;

    // One look at the settings at the time now (juce::Time::getMillisecondCounter); the timer calls
    // it every checkInterval.
    void check (juce::uint32 now);

    // Waits until a write under way has reached the disk.
    void finishWriting();

    // Gathers and writes at once, on this thread, whatever is unsaved, as before quitting. False if
    // the write failed.
    bool saveNow();

    static constexpr juce::uint32 checkInterval = 250;
    static constexpr juce::uint32 quietTime = 1000;    // written this long after the last change
    static constexpr juce::uint32 longestDelay = 8000; // and at the latest this long after the first
    static constexpr juce::uint32 retryDelay = 10000;  // after a failed write

private:
    void timerCallback() override;
    void noteWritten (bool written, juce::uint32 now);
    juce::StringPairArray currentValues() const;

    juce::PropertiesFile& settings;
    std::function<void()> gather;
    std::function<void (bool)> report;
    SettingsWriter writer;
    juce::StringPairArray lastSeen;
    juce::uint32 lastChange = 0;
    std::optional<juce::uint32> unsavedSince;
    std::optional<juce::uint32> retryAt;
    bool failing = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsAutosave)
};
