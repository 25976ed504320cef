/*
 * Puts an editor into a repeatable state and saves its picture. Notes go in through the
 * processor's keyboard state, and the stall's timer callback is called by hand, so the result
 * depends on tick counts and not on elapsed time. Releasing uses the same note list as holding and
 * belongs after it.
 */
#include "tools/snapshot/EditorSnapshot.h"

#include "engine/ParameterIDs.h"

#include <array>

namespace snapshot
{
namespace
{
void setValue (BorstenharfeProcessor& processor, const juce::String& id, float value)
{
    // The value is in the parameter's own units and is normalised here; an id with no parameter is
    // skipped silently.
    if (auto* parameter = processor.parameterState.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

const std::array<int, 4> notesAcrossTheStall { 33, 60, 64, 100 };
} // namespace

void holdKeysAcrossTheStall (BorstenharfeProcessor& processor, BorstenharfeEditor& editor)
{
    setValue (processor, pig::ids::source, 1.0f);
    setValue (processor, pig::ids::call, 0.0f);

    for (const int note : notesAcrossTheStall)
        processor.keyboardState.noteOn (1, note, 1.0f);

    // A pig wakes and hops over a few ticks of the 30 Hz timer before its bubble settles.
    for (int tick = 0; tick < 12; ++tick)
        editor.getStall().timerCallback();
}

void releaseKeysAcrossTheStall (BorstenharfeProcessor& processor, BorstenharfeEditor& editor, int ticks)
{
    for (const int note : notesAcrossTheStall)
        processor.keyboardState.noteOff (1, note, 0.0f);

    for (int tick = 0; tick < ticks; ++tick)
        editor.getStall().timerCallback();
}

juce::Image takeSnapshot (BorstenharfeEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // A juce::FileOutputStream opens an existing file at its end, so without the delete the new
    // PNG would follow the old bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace snapshot
