// The LV2 UI: the instrument's editor inside the window the host hands over (ui:parent), JUCE's
// message loop run from the host's idle calls, the plug-in instance reached through instance access.
// A control moved in the editor is written to the host's control port between ui:touch grabs, so
// the host's control follows and automation records it; a host's change moves the control.
#include "app/lv2/Lv2Plugin.h"
#include "engine/MessageLoop.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
void becomeMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

// What is pending for JUCE, handled from the host's idle call.
void runPendingMessages()
{
    becomeMessageThread();
    messageLoop::runFor (0);
}

class Lv2Ui : private juce::Component,
              private juce::ComponentListener,
              private juce::AudioProcessorListener
{
public:
    Lv2Ui (Lv2Plugin& instance, void* parent, LV2UI_Write_Function writeFunction, LV2UI_Controller controllerIn,
           const LV2UI_Resize* hostResizeIn, const LV2UI_Touch* touchIn)
        : plugin (instance), write (writeFunction), controller (controllerIn), hostResize (hostResizeIn), touch (touchIn)
    {
        becomeMessageThread();
        editor.reset (plugin.getProcessor().createEditorIfNeeded());

        for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
        {
            shown[i] = plugin.getParameter (i).getValue();
            hostValue[i] = std::numeric_limits<float>::quiet_NaN();
            // Values a restored state keeps go to the host's controls at the first idle call.
            restoredChange[i] = plugin.isKeptFromState (i);
        }

        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        addToDesktop (0, parent);
        setVisible (true);
        editor->addComponentListener (this);
        plugin.getProcessor().addListener (this);
        askHostForSize();
    }

    ~Lv2Ui() override
    {
        becomeMessageThread();
        plugin.getProcessor().removeListener (this);
        editor->removeComponentListener (this);
        editor.reset();
        removeFromDesktop();
    }

    LV2UI_Widget widget() { return getWindowHandle(); }

    void portEvent (std::uint32_t index, std::uint32_t size, std::uint32_t format, const void* buffer)
    {
        if (index >= lv2ports::numParameters || format != 0 || size != sizeof (float))
            return;

        const float value = *static_cast<const float*> (buffer);
        hostValue[index] = value;
        // A control being moved here, or one whose restored value the host has not taken yet.
        if (grabbed[index] || plugin.isKeptFromState (index))
            return;

        auto& parameter = plugin.getParameter (index);
        if (const auto normalised = lv2ports::normalisedFromPort (parameter, plugin.getPortScale (index), value))
        {
            if (*normalised != parameter.getValue())
            {
                const juce::ScopedValueSetter<bool> fromHost (takingHostValue, true);
                parameter.setValueNotifyingHost (*normalised);
            }
            shown[index] = parameter.getValue();
        }
    }

    int idle()
    {
        runPendingMessages();

        for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
            if (restoredChange[i].exchange (false) && plugin.isKeptFromState (i))
                writeToHost (i, false);

        // Values the plug-in took from its ports on the audio thread, where no listener is told.
        for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
        {
            auto& parameter = plugin.getParameter (i);
            const float value = parameter.getValue();
            if (value != shown[i])
            {
                shown[i] = value;
                const juce::ScopedValueSetter<bool> fromHost (takingHostValue, true);
                parameter.sendValueChangedMessageToListeners (value);
            }
        }
        return 0;
    }

    int resizeFromHost (int width, int height)
    {
        const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
        setSize (width, height);
        return 0;
    }

    static const LV2UI_Descriptor descriptor;

private:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void resized() override
    {
        const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
        editor->setBoundsConstrained (getLocalBounds());
    }

    // The editor's own corner or zoom changed its size.
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized && ! hostResizing)
            askHostForSize();
    }

    void askHostForSize()
    {
        setSize (editor->getWidth(), editor->getHeight());
        if (hostResize != nullptr && hostResize->ui_resize != nullptr)
            hostResize->ui_resize (hostResize->handle, getWidth(), getHeight());
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index < 0 || index >= static_cast<int> (lv2ports::numParameters) || takingHostValue)
            return;

        const auto i = static_cast<std::uint32_t> (index);
        // A restore sets parameters on the host's thread, or on this one; what the host's controls
        // take of it the idle call decides.
        if (plugin.isRestoring() || ! juce::MessageManager::existsAndIsCurrentThread())
        {
            restoredChange[i] = true;
            return;
        }

        shown[i] = value;
        writeToHost (i, grabbed[i]);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        if (index >= 0 && index < static_cast<int> (lv2ports::numParameters) && juce::MessageManager::existsAndIsCurrentThread())
        {
            grabbed[static_cast<size_t> (index)] = true;
            grab (static_cast<std::uint32_t> (index), true);
        }
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        if (index >= 0 && index < static_cast<int> (lv2ports::numParameters) && juce::MessageManager::existsAndIsCurrentThread())
        {
            grabbed[static_cast<size_t> (index)] = false;
            grab (static_cast<std::uint32_t> (index), false);
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void grab (std::uint32_t index, bool grabbing)
    {
        if (touch != nullptr && touch->touch != nullptr)
            touch->touch (touch->handle, index, grabbing);
    }

    // Outside a gesture (a click on a button, a restored value) the write is a grab of its own.
    void writeToHost (std::uint32_t index, bool inGesture)
    {
        const auto& parameter = plugin.getParameter (index);
        const float current = parameter.convertFrom0to1 (parameter.getValue());
        // The host's control holds it already where its value lands on the same step.
        const auto held = lv2ports::normalisedFromPort (parameter, plugin.getPortScale (index), hostValue[index]);
        if (held && parameter.convertFrom0to1 (*held) == current)
            return;

        const float value = current * plugin.getPortScale (index);

        hostValue[index] = value;
        if (! inGesture)
            grab (index, true);
        write (controller, index, sizeof (float), 0, &value);
        if (! inGesture)
            grab (index, false);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Lv2Plugin& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* hostResize;
    const LV2UI_Touch* touch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    std::array<float, lv2ports::numParameters> shown {};     // normalised, as the editor was last told
    std::array<float, lv2ports::numParameters> hostValue {}; // the host's port as last heard or written
    std::array<bool, lv2ports::numParameters> grabbed {};
    std::array<std::atomic<bool>, lv2ports::numParameters> restoredChange {};
    bool takingHostValue = false;
    bool hostResizing = false;
};

const LV2UI_Descriptor Lv2Ui::descriptor {
    BORSTENHARFE_LV2_URI ":UI",
    [] (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
        LV2UI_Widget* widget, const LV2_Feature* const* features) -> LV2UI_Handle
    {
        auto* plugin = lv2Feature<Lv2Plugin*> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = lv2Feature<void*> (features, LV2_UI__parent);
        if (plugin == nullptr || parent == nullptr)
        {
            std::fprintf (stderr, "Borstenharfe: the editor needs the host's instance-access and ui:parent\n");
            return nullptr;
        }

        auto* ui = new Lv2Ui (*plugin, parent, write, controller, lv2Feature<const LV2UI_Resize*> (features, LV2_UI__resize),
                              lv2Feature<const LV2UI_Touch*> (features, LV2_UI__touch));
        *widget = ui->widget();
        return ui;
    },
    [] (LV2UI_Handle ui) { delete static_cast<Lv2Ui*> (ui); },
    [] (LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    { static_cast<Lv2Ui*> (ui)->portEvent (port, size, format, buffer); },
    [] (const char* uri) -> const void*
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) { return static_cast<Lv2Ui*> (ui)->idle(); } };
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int width, int height)
                                           { return static_cast<Lv2Ui*> (ui)->resizeFromHost (width, height); } };
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;
        return nullptr;
    }
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    return index == 0 ? &Lv2Ui::descriptor : nullptr;
}
