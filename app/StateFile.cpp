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

    // A readable file with a foreign or damaged blob is the processor's to ignore, silently.
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return std::nullopt;
}

void showFailure (const Failure& failure)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failure.title, failure.message);
}
} // namespace stateFile
