/*
 * Moves the processor's state between memory and a file, and turns a failure into a title and
 * message for the caller to show. load() reads the file and passes its bytes to loadBlob(), which
 * chooses the way in by the processor's type. An empty optional means success throughout.
 */
#include "app/StateFile.h"

#include "engine/BorstenharfeProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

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

    return loadBlob (processor, data, file.getFileName());
}

std::optional<Failure> loadBlob (juce::AudioProcessor& processor, const juce::MemoryBlock& blob, const juce::String& fileName)
{
    // The closing sentence says the sound stays as it was, so this is only for blobs turned away
    // before loadState() or by it.
    const auto refused = [&fileName] (StateRefusal refusal) {
        return Failure { TRANS ("Error whilst loading"),
                         juce::String::fromUTF8 (u8"»") + fileName + juce::String::fromUTF8 (u8"«: ")
                             + juce::String::fromUTF8 (germanReason (refusal).c_str())
                             + juce::String::fromUTF8 (u8" Der Klang bleibt, wie er war.") };
    };
    // The state calls take the size as an int, and a larger one would not survive the cast below.
    if (blob.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return refused (StateRefusal::notThisInstrument);

    const int size = static_cast<int> (blob.getSize());
    auto* instrument = dynamic_cast<BorstenharfeProcessor*> (&processor);
    // Another kind of processor reports nothing back from setStateInformation(), so this path
    // counts as success.
    if (instrument == nullptr)
    {
        processor.setStateInformation (blob.getData(), size);
        return std::nullopt;
    }
    if (const auto refusal = instrument->loadState (blob.getData(), size))
        return refused (*refusal);
    return std::nullopt;
}

void showFailure (const Failure& failure)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failure.title, failure.message);
}
} // namespace stateFile
