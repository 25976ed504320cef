#include "app/BorstenharfeWindow.h"
#include "app/SettingsFile.h"

#include <memory>

namespace
{
// JUCE's standalone application, plus a quiet start without any display (the processor then
// plays from the audio device with no window) and a state save on every way out.
class BorstenharfeApplication : public juce::JUCEApplication
{
public:
    BorstenharfeApplication() { properties.setStorageParameters (settingsFile::options()); }

    const juce::String getApplicationName() override { return settingsFile::applicationName(); }
    const juce::String getApplicationVersion() override { return settingsFile::applicationVersion(); }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            holder = std::make_unique<juce::StandalonePluginHolder> (properties.getUserSettings(), false,
                                                                     juce::String(), nullptr,
                                                                     juce::Array<juce::StandalonePluginHolder::PluginInOuts>(),
                                                                     false);
            return;
        }

        window = std::make_unique<BorstenharfeWindow> (properties.getUserSettings());
        window->setVisible (true);
    }

    void shutdown() override
    {
        // A quit by Ctrl+C reaches here without systemRequestedQuit.
        savePluginState();
        holder = nullptr;
        window = nullptr;
        properties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        savePluginState();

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
    void savePluginState()
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (holder != nullptr)
            holder->savePluginState();
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<BorstenharfeWindow> window;
    std::unique_ptr<juce::StandalonePluginHolder> holder;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new BorstenharfeApplication(); }
