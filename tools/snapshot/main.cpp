#include "tools/snapshot/EditorSnapshot.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <memory>
#include <string>

// Writes the editor with pigs awake to a PNG file, the picture the snapshot tests check.
int main (int argc, char** argv)
{
    const std::string usage = "usage: borstenharfe-snapshot OUT.png\n"
                              "Writes the Borstenharfe editor at its own size with pigs awake and calling.\n";
    if (argc == 2 && (std::string (argv[1]) == "--help" || std::string (argv[1]) == "-h"))
    {
        std::cout << usage;
        return 0;
    }
    if (argc != 2)
    {
        std::cerr << usage;
        return 2;
    }

    // Editors, timers and attachments want a message manager even with no window.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    auto processor = std::make_unique<BorstenharfeProcessor>();
    auto editor = std::make_unique<BorstenharfeEditor> (*processor);
    snapshot::holdKeysAcrossTheStall (*processor, *editor);
    const auto image = snapshot::takeSnapshot (*editor);
    editor.reset();
    processor.reset();

    if (! snapshot::writePng (image, file))
    {
        std::cerr << "borstenharfe-snapshot: cannot write " << file.getFullPathName() << '\n';
        return 1;
    }

    std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight() << '\n';
    return 0;
}
