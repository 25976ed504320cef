#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the computer keys on the on-screen keyboard, so typing plays the instrument: when the
// window itself takes the focus, after a click anywhere in the panel except into a text field, and
// when a knob's value box closes after typing. Tab and screen readers still move the focus to
// every control, and a value box keeps its keys while its text is being edited.
class KeyboardFocusKeeper : private juce::FocusChangeListener,
                            private juce::MouseListener
{
public:
    KeyboardFocusKeeper (juce::Component& editor, juce::Component& panel, juce::Component& keyboard);
    ~KeyboardFocusKeeper() override;

private:
    void globalFocusChanged (juce::Component* focused) override;
    void mouseDown (const juce::MouseEvent&) override;

    juce::Component& editor;
    juce::Component& panel;
    juce::Component& keyboard;
    // The value box whose text was being edited when the focus last moved.
    juce::Component::SafePointer<juce::Label> editedBox;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusKeeper)
};
