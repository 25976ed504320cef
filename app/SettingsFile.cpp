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
    return options;
}
} // namespace settingsFile
