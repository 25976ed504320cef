#include "app/BorstenharfeWindow.h"

#include "app/OptionsMenu.h"
#include "app/SettingsFile.h"
#include "app/StateFile.h"

BorstenharfeWindow::BorstenharfeWindow (juce::PropertySet* settings)
    : juce::StandaloneFilterWindow (settingsFile::applicationName(),
                                    juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                    settings,
                                    false,   // the application owns its settings file
                                    {},      // no preferred audio device
                                    nullptr, // no preferred device setup
                                    {},      // the processor's own buses decide the channels
                                    false)   // MIDI inputs are enabled by the user, not opened on start
{
}

// Overrides the wrapper's private handler of its Options button: a derived class may replace a
// private virtual, and JUCE 7.0.5 offers no other hook into the menu.
void BorstenharfeWindow::buttonClicked (juce::Button*)
{
    optionsMenu::create().showMenuAsync (juce::PopupMenu::Options(),
                                         juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
}

void BorstenharfeWindow::menuItemChosen (int item, BorstenharfeWindow* window)
{
    if (window == nullptr)
        return;

    switch (item)
    {
        case optionsMenu::saveState: window->askUserToSaveState(); break;
        case optionsMenu::loadState: window->askUserToLoadState(); break;
        case optionsMenu::audioSettings:
        case optionsMenu::resetState: window->handleMenuResult (item); break;
        default: break;
    }
}

void BorstenharfeWindow::askUserToSaveState()
{
    stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Save current state"), pluginHolder->getLastFile());
    const auto flags = juce::FileBrowserComponent::saveMode
                     | juce::FileBrowserComponent::canSelectFiles
                     | juce::FileBrowserComponent::warnAboutOverwriting;

    stateFileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;

        pluginHolder->setLastFile (chooser);

        if (auto failure = stateFile::save (*getAudioProcessor(), chooser.getResult()))
            stateFile::showFailure (*failure);
    });
}

void BorstenharfeWindow::askUserToLoadState()
{
    stateFileChooser = std::make_unique<juce::FileChooser> (TRANS ("Load a saved state"), pluginHolder->getLastFile());
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    stateFileChooser->launchAsync (flags, [this] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;

        pluginHolder->setLastFile (chooser);

        if (auto failure = stateFile::load (*getAudioProcessor(), chooser.getResult()))
            stateFile::showFailure (*failure);
    });
}
