/*
 * Sets where the settings file lies, opens it, puts an unreadable one aside and words the messages
 * about it. open returns nothing when all is well; otherwise its result says where the old file
 * went, and the caller uses that to decide whether this session may save. The message functions
 * only return text, and showing it is left to the caller.
 */
#include "app/SettingsFile.h"

namespace settingsFile
{
juce::PropertiesFile::Options options()
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    // JUCE's own standalone wrapper uses this folder on Linux; keeping it lets settings carry over.
    options.folderName = "~/.config";
   #else
    options.folderName = "";
   #endif
    // Never on JUCE's own timer: SettingsAutosave decides when the file is written.
    options.millisecondsBeforeSaving = -1;
    return options;
}

std::optional<Unreadable> open (juce::ApplicationProperties& properties, juce::PropertiesFile::Options fileOptions)
{
    properties.setStorageParameters (fileOptions);
    auto* settings = properties.getUserSettings();
    // A file that does not exist counts as valid, so a first start returns here.
    if (settings->isValidFile())
        return std::nullopt;

    Unreadable unreadable { settings->getFile(), nameForUnreadable (settings->getFile()) };
    // moveFileTo would replace an existing target, hence the unused name from nameForUnreadable.
    if (! unreadable.file.moveFileTo (unreadable.keptAs))
    {
        // An empty keptAs tells the caller that nothing may be saved and selects the other text in
        // unreadableMessage.
        unreadable.keptAs = juce::File();
        fileOptions.doNotSave = true;
        properties.setStorageParameters (fileOptions);
        settings = properties.getUserSettings();
    }

    // A file that only looked like JUCE's binary format may have left a few values behind.
    settings->clear();
    // Clearing values marks the settings as changed; without this reset the empty set would count
    // as unsaved.
    settings->setNeedsToBeSaved (false);
    return unreadable;
}

juce::File nameForUnreadable (const juce::File& file)
{
    const auto base = file.getFullPathName() + ".unreadable";
    juce::File name (base);
    // exists() follows links, so a dangling one needs its own test. With ".unreadable" and
    // ".unreadable-2" taken, the result ends in "-3".
    for (int n = 2; name.exists() || name.isSymbolicLink(); ++n)
        name = juce::File (base + "-" + juce::String (n));
    return name;
}

namespace
{
juce::String quoted (const juce::File& file)
{
    // Text beyond ASCII has to go through fromUTF8; juce::String's plain constructor expects ASCII
    // only.
    return juce::String::fromUTF8 (u8"»") + file.getFullPathName() + juce::String::fromUTF8 (u8"«");
}
} // namespace

juce::String unreadableTitle() { return "Einstellungen nicht lesbar"; }

juce::String unreadableMessage (const Unreadable& unreadable)
{
    const auto start = quoted (unreadable.file) + juce::String::fromUTF8 (u8" lässt sich nicht lesen");
    if (unreadable.keptAs == juce::File())
        return start + juce::String::fromUTF8 (u8" und nicht beiseitelegen. Borstenharfe beginnt mit dem Klang ab Werk "
                                               u8"und überschreibt die Datei nicht: In dieser Sitzung wird nichts gespeichert.");

    return start + ". Borstenharfe beginnt mit dem Klang ab Werk; die Datei bleibt als "
           + quoted (unreadable.keptAs) + " erhalten.";
}

juce::String unwritableTitle() { return "Einstellungen nicht gespeichert"; }

// SettingsAutosave keeps the promise made here: it retries no sooner than ten seconds after a
// failed write, and saves once more at shutdown.
juce::String unwritableMessage (const juce::File& file)
{
    return quoted (file) + juce::String::fromUTF8 (u8" lässt sich nicht schreiben: Klang und Geräte-Einstellungen "
                                                   u8"sind nicht gesichert. Borstenharfe versucht es weiter, zuletzt beim Beenden.");
}

juce::String writableAgainMessage (const juce::File& file)
{
    return "Einstellungen wieder gespeichert in " + quoted (file) + ".";
}
} // namespace settingsFile
