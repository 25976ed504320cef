#include "app/BorstenharfeWindow.h"
#include "app/QuitSignals.h"
#include "app/SettingsAutosave.h"
#include "app/SettingsFile.h"

#include <iostream>
#include <memory>

namespace
{
// JUCE's standalone application, plus a quiet start without any display (the processor then
// plays from the audio device with no window), a settings file kept up to date while it runs, and
// a state save on every way out: the close button, Ctrl+C, SIGTERM and SIGHUP.
class BorstenharfeApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return settingsFile::applicationName(); }
    const juce::String getApplicationVersion() override { return settingsFile::applicationVersion(); }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        quitSignals = std::make_unique<QuitSignals> ([this] { systemRequestedQuit(); });

        const auto unreadable = settingsFile::open (properties);
        savingAllowed = ! unreadable || unreadable->keptAs != juce::File();
        auto* settings = properties.getUserSettings();

        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            holder = std::make_unique<juce::StandalonePluginHolder> (settings, false,
                                                                     juce::String(), nullptr,
                                                                     juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                     false);
        }
        else
        {
            window = std::make_unique<BorstenharfeWindow> (settings);
            window->setVisible (true);
        }

        if (unreadable)
            tell (settingsFile::unreadableTitle(), settingsFile::unreadableMessage (*unreadable));

        if (savingAllowed)
            autosave = std::make_unique<SettingsAutosave> (*settings, [this] { gatherSettings(); }, [this] (bool written)
            {
                const auto file = properties.getUserSettings()->getFile();
                if (written)
                    std::cerr << "Borstenharfe: " << settingsFile::writableAgainMessage (file) << std::endl;
                else
                    tell (settingsFile::unwritableTitle(), settingsFile::unwritableMessage (file));
            });
    }

    void shutdown() override
    {
        // A quit by Ctrl+C reaches here without systemRequestedQuit.
        gatherSettings();
        holder = nullptr;
        window = nullptr; // stores the window position
        if (autosave != nullptr && ! autosave->saveNow())
            std::cerr << "Borstenharfe: " << settingsFile::unwritableMessage (properties.getUserSettings()->getFile()) << std::endl;
        autosave = nullptr;
        properties.closeFiles();
        quitSignals = nullptr;
    }

    void systemRequestedQuit() override
    {
        // Written at once: at a logout the display may go away before the quit is through.
        if (autosave != nullptr)
            autosave->saveNow();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            // Dialogs close asynchronously; ask again once they are gone.
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    juce::StandalonePluginHolder* pluginHolder() const
    {
        return window != nullptr ? window->pluginHolder.get() : holder.get();
    }

    // The sound (the processor's whole state) and the device setup, into the settings.
    void gatherSettings()
    {
        if (auto* current = pluginHolder())
        {
            current->savePluginState();
            current->saveAudioDeviceState();
        }
    }

    // Once on stderr and, where there is a window, in a message box.
    void tell (const juce::String& title, const juce::String& message)
    {
        std::cerr << "Borstenharfe: " << message << std::endl;
        if (window != nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    }

    juce::ApplicationProperties properties;
    bool savingAllowed = true;
    std::unique_ptr<QuitSignals> quitSignals;
    std::unique_ptr<BorstenharfeWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
    std::unique_ptr<SettingsAutosave> autosave;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new BorstenharfeApplication(); }
