#include "editor/KeyboardFocusKeeper.h"

namespace
{
bool takesText (const juce::Component& component)
{
    if (dynamic_cast<const juce::TextEditor*> (&component) != nullptr)
        return true;

    auto* label = dynamic_cast<const juce::Label*> (&component);
    return label != nullptr && label->isEditable();
}
} // namespace

KeyboardFocusKeeper::KeyboardFocusKeeper (juce::Component& e, juce::Component& p, juce::Component& k)
    : editor (e), panel (p), keyboard (k)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    panel.addMouseListener (this, true);
}

KeyboardFocusKeeper::~KeyboardFocusKeeper()
{
    panel.removeMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void KeyboardFocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // A window takes the focus for itself when it is activated.
    const auto windowTookFocus = focused != nullptr && (focused == &editor || focused->isParentOf (&editor));
    // When typing into a value box ends, its text field is deleted and the focus goes nowhere (or
    // back to the box); only while the window is still active, or another program's would be taken.
    auto* peer = keyboard.getPeer();
    const auto typingEnded = editedBox != nullptr && ! editedBox->isBeingEdited()
                             && (focused == nullptr || focused == editedBox.getComponent())
                             && peer != nullptr && peer->isFocused();

    editedBox = nullptr;
    if (dynamic_cast<juce::TextEditor*> (focused) != nullptr && panel.isParentOf (focused))
        editedBox = dynamic_cast<juce::Label*> (focused->getParentComponent());

    if (windowTookFocus || typingEnded)
        keyboard.grabKeyboardFocus();
}

void KeyboardFocusKeeper::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent != nullptr && ! takesText (*e.eventComponent))
        keyboard.grabKeyboardFocus();
}
