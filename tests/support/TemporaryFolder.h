#pragma once

#include <juce_core/juce_core.h>

namespace testing_support
{
// A fresh, empty folder of the test's own, removed with everything in it afterwards.
struct TemporaryFolder
{
    explicit TemporaryFolder (const juce::String& name)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, "", false))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File folder;
};
} // namespace testing_support
