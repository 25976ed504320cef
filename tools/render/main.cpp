#include "tools/render/RenderTool.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

int main (int argc, char** argv)
{
    // The parameter state runs a timer, which wants a message manager even with no window.
    juce::ScopedJuceInitialiser_GUI juce;
    return render::runRenderTool (argc, argv, std::cout, std::cerr, ::isatty (STDERR_FILENO) != 0);
}
