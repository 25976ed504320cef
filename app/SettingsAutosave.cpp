#include "app/SettingsAutosave.h"

SettingsAutosave::SettingsAutosave (juce::PropertiesFile& settingsToKeep, std::function<void()> gatherValues,
                                    std::function<void (bool)> reportWrites)
    : settings (settingsToKeep), gather (std::move (gatherValues)), report (std::move (reportWrites)),
      writer (settingsToKeep.getFile())
{
    // What the program holds now was just read from the file: the same settings, though perhaps
    // spelt differently (an older state, the device setup in JUCE's own order), so an idle start
    // writes nothing.
    gather();
    lastSeen = currentValues();
    settings.setNeedsToBeSaved (false);
    startTimer (static_cast<int> (checkInterval));
}

SettingsAutosave::~SettingsAutosave() { stopTimer(); }

void SettingsAutosave::timerCallback() { check (juce::Time::getMillisecondCounter()); }

juce::StringPairArray SettingsAutosave::currentValues() const
{
    const juce::ScopedLock lock (settings.getLock());
    return settings.getAllProperties();
}

void SettingsAutosave::check (juce::uint32 now)
{
    if (const auto written = writer.takeResult())
        noteWritten (*written, now);

    gather();
    if (auto values = currentValues(); values != lastSeen)
    {
        lastSeen = std::move (values);
        lastChange = now;
    }

    if (! settings.needsToBeSaved())
    {
        unsavedSince.reset();
        return;
    }

    if (! unsavedSince)
        unsavedSince = now;

    // Differences of the wrapping millisecond counter, so a program running for 50 days keeps saving.
    const bool quiet = now - lastChange >= quietTime;
    const bool overdue = now - *unsavedSince >= longestDelay;
    const bool mayRetry = ! retryAt || static_cast<juce::int32> (now - *retryAt) >= 0;
    if ((quiet || overdue) && mayRetry && ! writer.busy())
    {
        writer.write (lastSeen);
        settings.setNeedsToBeSaved (false);
        unsavedSince.reset();
    }
}

void SettingsAutosave::noteWritten (bool written, juce::uint32 now)
{
    if (written)
    {
        retryAt.reset();
        if (std::exchange (failing, false) && report)
            report (true);
        return;
    }

    settings.setNeedsToBeSaved (true);
    retryAt = now + retryDelay;
    if (! std::exchange (failing, true) && report)
        report (false);
}

void SettingsAutosave::finishWriting() { writer.finish(); }

bool SettingsAutosave::saveNow()
{
    // Whatever the writer has in hand goes to the disk first, so the newest values are written last.
    writer.finish();
    if (const auto written = writer.takeResult(); written && ! *written)
        settings.setNeedsToBeSaved (true);

    gather();
    lastSeen = currentValues();
    if (! settings.needsToBeSaved())
        return true;

    const bool written = SettingsWriter::writeFile (settings.getFile(), lastSeen);
    settings.setNeedsToBeSaved (! written);
    noteWritten (written, juce::Time::getMillisecondCounter());
    return written;
}
