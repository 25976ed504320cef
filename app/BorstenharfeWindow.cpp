#include "app/BorstenharfeWindow.h"

#include "app/MpeMenuItem.h"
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
    auto menu = optionsMenu::create();
    mpeMenuItem::addTo (menu, *getAudioProcessor());
    menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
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
        default:
            if (! mpeMenuItem::choose (item, *window->getAudioProcessor()))
                optionsMenu::loadFactorySound (item, *window->getAudioProcessor());
            break;
    }
}

void BorstenharfeWindow::askUserToSaveState()
{
    chooseStateFile (TRANS ("Save current state"),
                     juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                         | juce::FileBrowserComponent::warnAboutOverwriting,
                     stateFile::save);
}

void BorstenharfeWindow::askUserToLoadState()
{
    chooseStateFile (TRANS ("Load a saved state"),
                     juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                     stateFile::load);
}

template <typename FileAction>
void BorstenharfeWindow::chooseStateFile (const juce::String& title, int flags, FileAction action)
{
    stateFileChooser = std::make_unique<juce::FileChooser> (title, pluginHolder->getLastFile());

    stateFileChooser->launchAsync (flags, [this, action] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;

        pluginHolder->setLastFile (chooser);

        if (auto failure = action (*getAudioProcessor(), chooser.getResult()))
            stateFile::showFailure (*failure);
    });
}
