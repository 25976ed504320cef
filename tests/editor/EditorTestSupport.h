/*
 * Gives the editor tests their shared pieces: a fixture that builds a new processor and editor for
 * each test, lookups that throw when a control is missing, and a listener that counts
 * notifications. The fixture sets and reads parameters through the helpers in testing_support.
 */
#pragma once

#include "editor/BorstenharfeEditor.h"
#include "support/MessageLoop.h"
#include "support/ProcessorFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace editor_testing
{

// Delivers posted messages such as a button's click.
using testing_support::dispatchPendingMessages;

// The label a slider shows its value in and lets the user type into.
inline juce::Label& valueBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::runtime_error ("slider without value box");
}

// The knob that drives a parameter.
inline BorstenharfeEditor::Knob& knob (BorstenharfeEditor& editor, std::string_view parameterID)
{
    if (auto* found = editor.findKnob (parameterID))
        return *found;

    throw std::runtime_error ("no knob for " + std::string (parameterID));
}

// Counts what the processor tells the host.
struct HostRecorder : juce::AudioProcessorListener
{
    // The parameter index is ignored, so changes of any parameter add up in one counter.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

    int changes = 0;
    int gestureBegins = 0;
    int gestureEnds = 0;
};

class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<BorstenharfeProcessor>();
        editor = std::make_unique<BorstenharfeEditor> (*processor);
    }

    void TearDown() override
    {
        // The editor was built on a reference to the processor, so it has to go first. Resetting
        // an empty pointer does nothing, so this also works after a SetUp that stopped early.
        editor.reset();
        processor.reset();
    }

    // The value is in the parameter's own unit, not 0..1: the gain test passes -24.
    void setParameter (const juce::String& id, float value) { testing_support::setValue (*processor, id, value); }
    float rawValue (const juce::String& id) { return testing_support::rawValue (*processor, id); }

    std::unique_ptr<BorstenharfeProcessor> processor;
    std::unique_ptr<BorstenharfeEditor> editor;
};

} // namespace editor_testing
