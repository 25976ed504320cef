#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Writes the standalone's settings file off the message thread: syncing a file to the disk may
// take a while (tens of milliseconds on a busy disk, more on a network home folder), and the window
// should not stand still meanwhile. Each write is atomic, as JUCE's own properties files are:
// a temporary file beside the old one, synced, then renamed over it.
class SettingsWriter : private juce::Thread
{
public:
    explicit SettingsWriter (juce::File file);
    // Lets a write under way finish.
    ~SettingsWriter() override;

    // Message thread: starts writing these values on the writer's thread. Only when not busy().
    void write (const juce::StringPairArray& values);
    bool busy() const;
    // Message thread: waits until a write under way has finished.
    void finish();
    // Message thread: whether the last write finished since the last call succeeded; nullopt if
    // none has finished since.
    std::optional<bool> takeResult();

    // The values as JUCE's XML properties file keeps them (juce::PropertiesFile reads it back);
    // any thread. False if the file could not be written.
    static bool writeFile (const juce::File& file, const juce::StringPairArray& values);

private:
    void run() override;

    const juce::File file;
    juce::CriticalSection lock;
    std::optional<juce::StringPairArray> pending;
    std::optional<bool> result;
    bool writing = false;
    juce::WaitableEvent finished;

    JUCE_DECLARE_NON_COPYABLE (SettingsWriter)
};
