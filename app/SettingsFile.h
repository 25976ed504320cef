#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Where the standalone application keeps its device setup, window position and last state:
// JUCE's per-user properties file named after the application.
namespace settingsFile
{
// Both come from the plug-in's build description, so window title, settings file and plug-in agree.
inline juce::String applicationName() { return JucePlugin_Name; }
inline juce::String applicationVersion() { return JucePlugin_VersionString; }

juce::PropertiesFile::Options options();
} // namespace settingsFile
