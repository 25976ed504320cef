// libFuzzer entry for setStateInformation: any bytes at all, checked against the same invariants
// as the corpus test (finite, in-range, on-grid parameters; refused blobs change nothing; accepted
// ones round-trip).
#include "engine/StateInvariants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace
{
struct FuzzWorld
{
    FuzzWorld()
    {
        testing_support::setAwayFromDefaults (processor);
        processor.getStateInformation (startingState);
    }

    // The parameter state's timer wants a message manager.
    juce::ScopedJuceInitialiser_GUI juce;
    BorstenharfeProcessor processor;
    BorstenharfeProcessor scratch;
    // Every input starts from this state, so a finding replays alone.
    juce::MemoryBlock startingState;
};

FuzzWorld* world = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // As in a host that sets the user's locale: the parser then takes more characters for white space.
    std::setlocale (LC_ALL, "C.UTF-8");
    // Built once: constructing a processor decodes both recordings, far too slow per input.
    world = new FuzzWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (INT_MAX))
        return 0;

    world->processor.setStateInformation (world->startingState.getData(), static_cast<int> (world->startingState.getSize()));
    const auto fault = testing_support::checkStateLoad (world->processor, world->scratch, data, static_cast<int> (size));
    if (fault.isNotEmpty())
    {
        std::fprintf (stderr, "state fault: %s\n", fault.toRawUTF8());
        std::abort();
    }
    return 0;
}
