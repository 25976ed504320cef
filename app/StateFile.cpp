#include "app/StateFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace stateFile
{
std::optional<Failure> save (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);

    if (file.replaceWithData (data.getData(), data.getSize()))
        return std::nullopt;

    return Failure { TRANS ("Error whilst saving"), TRANS ("Couldn't write to the specified file!") };
}

std::optional<Failure> load (juce::AudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return Failure { TRANS ("Error whilst loading"), TRANS ("Couldn't read from the specified file!") };

    loadBlob (processor, data);
    return std::nullopt;
}

void loadBlob (juce::AudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

void showFailure (const Failure& failure)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failure.title, failure.message);
}
} // namespace stateFile
