/*
 * Replaces the Options menu of JUCE's standalone window and carries out what is chosen in it. A
 * click on the button builds the menu and shows it without waiting; the chosen ID arrives later in
 * menuItemChosen, which either acts directly, hands the item to the base class or opens a file
 * chooser. The choosers are asynchronous too, so they live in members and finish their work in a
 * callback on the window. Loading and saving themselves are done by stateFile and tuningFiles,
 * which also show any failure.
 */
#include "app/BorstenharfeWindow.h"

#include "app/MpeMenuItem.h"
#include "app/OptionsMenu.h"
#include "app/SettingsFile.h"
#include "app/StateFile.h"
#include "app/TuningMenu.h"
#include "editor/TuningFiles.h"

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
    // Built anew for each click, so that the MPE tick and the tuning submenu show the processor's
    // present state.
    auto menu = optionsMenu::create (getAudioProcessor());
    mpeMenuItem::addTo (menu, *getAudioProcessor());
    menu.showMenuAsync (juce::PopupMenu::Options(), juce::ModalCallbackFunction::forComponent (menuItemChosen, this));
}

void BorstenharfeWindow::menuItemChosen (int item, BorstenharfeWindow* window)
{
    // forComponent watches the window while the menu is open and passes null if it has been
    // deleted by then.
    if (window == nullptr)
        return;

    switch (item)
    {
        case optionsMenu::saveState: window->askUserToSaveState(); break;
        case optionsMenu::loadState: window->askUserToLoadState(); break;
        // These two keep the wrapper's own IDs, so its handler understands them unchanged.
        case optionsMenu::audioSettings:
        case optionsMenu::resetState: window->handleMenuResult (item); break;
        case tuningMenu::loadScale: window->askUserForTuningFile (true); break;
        case tuningMenu::loadMapping: window->askUserForTuningFile (false); break;
        case tuningMenu::equalTemperament:
            if (auto* instrument = dynamic_cast<BorstenharfeProcessor*> (window->getAudioProcessor()))
                instrument->getTuning().backToEqualTemperament();
            break;
        default:
            // Both functions refuse IDs that are not theirs, so they can be tried in turn: 102 is
            // refused by choose and loads the third factory sound, while 0, a menu closed without
            // a choice, is refused by both.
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

void BorstenharfeWindow::askUserForTuningFile (bool scale)
{
    // Starts beside the last state file, but the folder picked here is not stored, so state files
    // keep their own place. The flag decides only title and file pattern; tuningFiles::load gets
    // just the file.
    tuningFileChooser = std::make_unique<juce::FileChooser> (scale ? juce::String ("Skala laden") : juce::String ("Tastenbelegung laden"),
                                                             pluginHolder->getLastFile().getParentDirectory(),
                                                             scale ? "*.scl" : "*.kbm");
    tuningFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                    [this] (const juce::FileChooser& chooser)
    {
        // The processor asked now: "Reset to default state" may have made a new one meanwhile.
        auto* instrument = dynamic_cast<BorstenharfeProcessor*> (getAudioProcessor());
        // A cancelled dialog gives an empty File.
        if (chooser.getResult() == juce::File() || instrument == nullptr)
            return;
        if (auto failure = tuningFiles::load (*instrument, chooser.getResult()))
            tuningFiles::showFailure (*failure);
    });
}

// The action takes the processor and the file, and returns something that is false on success and
// otherwise dereferences to what stateFile::showFailure accepts.
template <typename FileAction>
void BorstenharfeWindow::chooseStateFile (const juce::String& title, int flags, FileAction action)
{
    stateFileChooser = std::make_unique<juce::FileChooser> (title, pluginHolder->getLastFile());

    stateFileChooser->launchAsync (flags, [this, action] (const juce::FileChooser& chooser)
    {
        if (chooser.getResult() == juce::File())
            return;

        // Remembered before the action runs, so the next dialog opens here even if this file
        // fails.
        pluginHolder->setLastFile (chooser);

        if (auto failure = action (*getAudioProcessor(), chooser.getResult()))
            stateFile::showFailure (*failure);
    });
}
