#pragma once

#include "app/StandaloneWrapper.h"

#include <memory>

// JUCE's standalone window with the Options menu's state files, factory sounds and tuning going
// through stateFile, optionsMenu and tuningFiles, so they behave the same here as in the tests.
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
    void askUserForTuningFile (bool scale);

    std::unique_ptr<juce::FileChooser> stateFileChooser;
    std::unique_ptr<juce::FileChooser> tuningFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorstenharfeWindow)
};
