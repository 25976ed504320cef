#include "tools/snapshot/EditorSnapshot.h"

namespace snapshot
{
namespace
{
void setValue (BorstenharfeProcessor& processor, const juce::String& id, float value)
{
    if (auto* parameter = processor.parameterState.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

void holdKeysAcrossTheStall (BorstenharfeProcessor& processor, BorstenharfeEditor& editor)
{
    setValue (processor, "source", 1.0f);
    setValue (processor, "call", 0.0f);

    for (const int note : { 33, 60, 64, 100 })
        processor.keyboardState.noteOn (1, note, 1.0f);

    // A pig wakes and hops over a few ticks of the 30 Hz timer before its bubble settles.
    for (int tick = 0; tick < 12; ++tick)
        editor.getStall().timerCallback();
}

juce::Image takeSnapshot (BorstenharfeEditor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

} // namespace snapshot
