#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// Where the standalone application keeps its device setup, window position and last state:
// JUCE's per-user properties file named after the application.
namespace settingsFile
{
// Both come from the plug-in's build description, so window title, settings file and plug-in agree.
inline juce::String applicationName() { return JucePlugin_Name; }
inline juce::String applicationVersion() { return JucePlugin_VersionString; }

juce::PropertiesFile::Options options();

// A settings file that was there but could not be read, and where its bytes were kept.
struct Unreadable
{
    juce::File file;
    juce::File keptAs; // juce::File() when it could not be moved aside
};

// Opens the user settings (with options() unless told otherwise). A settings file that exists but cannot be read (cut short
// by a full disk, garbage, not readable) is moved aside under a name of its own, never over an
// earlier one, and the program starts from empty settings. If it cannot be moved, nothing is saved
// this session, so the file is not overwritten either.
std::optional<Unreadable> open (juce::ApplicationProperties& properties,
                                juce::PropertiesFile::Options fileOptions = options());

// The first of "<name>.unreadable", "<name>.unreadable-2", ... that does not exist yet.
juce::File nameForUnreadable (const juce::File& file);

// What the program says about it, once: on stderr and in a message box.
juce::String unreadableTitle();
juce::String unreadableMessage (const Unreadable& unreadable);

// What it says when the settings cannot be written, and when they can be again.
juce::String unwritableTitle();
juce::String unwritableMessage (const juce::File& file);
juce::String writableAgainMessage (const juce::File& file);
} // namespace settingsFile
