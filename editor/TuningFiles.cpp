/*
 * Takes tuning files from a path to the processor's tuning and turns each refusal into a German
 * title and message. loadAll picks and orders the files, load checks and reads one, and an empty
 * optional means nothing was refused.
 */
#include "editor/TuningFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tuningFiles
{
namespace
{
// Needed for umlauts and guillemets, as juce::String's plain const char* constructor expects
// ASCII. Up to C++17 a u8 literal is const char; from C++20 on it would not convert to this
// parameter.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

Failure refused (const juce::File& file, const juce::String& why)
{
    return { utf8 (u8"Stimmung nicht geladen"), utf8 (u8"»") + file.getFileName() + utf8 (u8"«") + why };
}
} // namespace

bool isScale (const juce::File& file)
{
    return file.hasFileExtension (".scl");
}

bool isMapping (const juce::File& file)
{
    return file.hasFileExtension (".kbm");
}

std::optional<Failure> load (BorstenharfeProcessor& processor, const juce::File& file)
{
    if (! isScale (file) && ! isMapping (file))
        return refused (file, utf8 (u8": Das ist weder eine Skala (.scl) noch eine Tastenbelegung (.kbm)."));

    // Its size first: a file far too large is not read at all.
    if (file.getSize() > pig::largestTuningFile)
        return refused (file, ": " + juce::String::fromUTF8 (pig::germanReason ({ pig::TuningProblem::Kind::fileTooLarge }).c_str()));

    juce::MemoryBlock bytes;
    // A missing file passes the size check with size 0 and is caught here, as is a folder.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return refused (file, utf8 (u8": Die Datei lässt sich nicht lesen."));

    const std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    auto& tuning = processor.getTuning();
    const auto problem = isScale (file) ? tuning.loadScale (text, file.getFileName()) : tuning.loadMapping (text, file.getFileName());
    if (! problem)
        return std::nullopt;

    const auto where = problem->line > 0 ? ", Zeile " + juce::String (problem->line) + ": " : juce::String (": ");
    return refused (file, where + juce::String::fromUTF8 (pig::germanReason (*problem).c_str()));
}

// Goes through the list twice, so a mapping listed first still loads after the scales. A failure
// does not stop the rest, but only the first is returned, and files with other endings are skipped
// silently.
std::optional<Failure> loadAll (BorstenharfeProcessor& processor, const juce::StringArray& paths)
{
    std::optional<Failure> first;
    for (const bool scales : { true, false })
        for (const auto& path : paths)
        {
            const juce::File file (path);
            if (scales ? ! isScale (file) : ! isMapping (file))
                continue;
            if (auto failure = load (processor, file); failure && ! first)
                first = std::move (failure);
        }
    return first;
}

void showFailure (const Failure& failure)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, failure.title, failure.message);
}
} // namespace tuningFiles
