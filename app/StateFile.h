#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>

// The Options menu's state files: the processor's state blob, byte for byte, in a file of the
// user's choosing.
namespace stateFile
{
// What the warning box says when a state file cannot be written or read.
struct Failure
{
    juce::String title;
    juce::String message;
};

std::optional<Failure> save (juce::AudioProcessor& processor, const juce::File& file);
std::optional<Failure> load (juce::AudioProcessor& processor, const juce::File& file);

// What loading does once the file is read: hands the blob to the processor. A blob this instrument
// refuses changes nothing, and the failure says why.
std::optional<Failure> loadBlob (juce::AudioProcessor& processor, const juce::MemoryBlock& blob, const juce::String& fileName);

// Shows a failure the way the standalone wrapper shows its own file errors.
void showFailure (const Failure& failure);
} // namespace stateFile
