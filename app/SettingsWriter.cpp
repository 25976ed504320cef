/*
 * Passes one set of values at a time from the caller to a background thread, and a success flag
 * back. write() fills pending and raises writing; run() takes the values out, writes the XML, then
 * sets result and clears writing. These shared fields are touched only under the lock. A further
 * write() has to wait until busy() is false, and takeResult() empties the flag it returns.
 */
#include "app/SettingsWriter.h"

SettingsWriter::SettingsWriter (juce::File settingsFile) : juce::Thread ("Borstenharfe settings"), file (std::move (settingsFile))
{
    startThread();
}

SettingsWriter::~SettingsWriter()
{
    signalThreadShouldExit();
    notify();
    // Killing a thread in the middle of a write would be worse than waiting for a slow disk.
    stopThread (-1);
}

void SettingsWriter::write (const juce::StringPairArray& values)
{
    {
        const juce::ScopedLock sl (lock);
        jassert (! writing);
        pending = values;
        writing = true;
    }
    notify();
}

bool SettingsWriter::busy() const
{
    const juce::ScopedLock sl (lock);
    return writing;
}

void SettingsWriter::finish()
{
    // The flag decides, not the event: a signal left over from an earlier write only causes
    // another look at busy().
    while (busy())
        finished.wait (100);
}

std::optional<bool> SettingsWriter::takeResult()
{
    const juce::ScopedLock sl (lock);
    return std::exchange (result, std::nullopt);
}

void SettingsWriter::run()
{
    while (! threadShouldExit())
    {
        std::optional<juce::StringPairArray> values;
        {
            const juce::ScopedLock sl (lock);
            values = std::exchange (pending, std::nullopt);
        }

        if (! values)
        {
            // A notify() that came after pending was looked at is remembered, so this wait then
            // returns at once and the values are not missed.
            wait (-1);
            continue;
        }

        // Done without the lock, so busy() and takeResult() do not block on the disk.
        const bool written = writeFile (file, *values);
        {
            const juce::ScopedLock sl (lock);
            result = written;
            writing = false;
        }
        finished.signal();
    }
}

bool SettingsWriter::writeFile (const juce::File& file, const juce::StringPairArray& values)
{
    // The layout juce::PropertiesFile writes and reads: a value that is XML is kept as an element.
    juce::XmlElement document ("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        auto* value = document.createNewChildElement ("VALUE");
        value->setAttribute ("name", values.getAllKeys()[i]);
        if (auto element = juce::parseXML (values.getAllValues()[i]))
            value->addChildElement (element.release());
        else
            value->setAttribute ("val", values.getAllValues()[i]);
    }

    return ! file.isDirectory() && file.getParentDirectory().createDirectory() && document.writeTo (file);
}
