#pragma once

#include "app/StandaloneWrapper.h"

#include <memory>

// JUCE's standalone window with the Options menu's state files and factory sounds going through
// stateFile and optionsMenu, so saving and loading a state behave the same here as in the tests.
class BorstenharfeWindow : public juce::StandaloneFilterWindow
{
public:
    explicit BorstenharfeWindow (juce::PropertySet* settings);

private:
    void buttonClicked (juce::Button*) override;
    static void menuItemChosen (int item, BorstenharfeWindow* window);

    void askUserToSaveState();
    void askUserToLoadState();
    template <typename FileAction>
    void chooseStateFile (const juce::String& title, int flags, FileAction action);

    std::unique_ptr<juce::FileChooser> stateFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorstenharfeWindow)
};
