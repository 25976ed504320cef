// The LV2's editor in a host's window, as a host with an X11 parent, instance access, ui:touch and
// ui:resize drives it: it shows the editor, writes a moved knob or a clicked button to the host's
// control port between touch grabs, and follows the host's port events and the audio thread's
// values. Runs on its own Xvfb through CTest (hosts.lv2.EditorInTheHostsWindow); skipped without
// a display.
#include "app/FactorySounds.h"
#include "editor/BorstenharfeEditor.h"
#include "engine/BorstenharfeProcessor.h"
#include "support/Lv2Host.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) would break what follows them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

using testing_support::Lv2Host;

namespace
{
class UiHost
{
public:
    UiHost (Lv2Host& pluginIn, ::Display* displayIn, ::Window parentIn) : plugin (pluginIn), display (displayIn), parent (parentIn)
    {
        using DescriptorFunction = const LV2UI_Descriptor* (*) (std::uint32_t);
        if (auto function = reinterpret_cast<DescriptorFunction> (::dlsym (plugin.libraryHandle(), "lv2ui_descriptor")))
            descriptor = function (0);
        if (descriptor == nullptr)
            return;

        touchFeature = { this, [] (LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
                         { static_cast<UiHost*> (handle)->said.push_back ((grabbed ? "grab " : "release ") + std::to_string (port)); } };
        resizeFeature = { this, [] (LV2UI_Feature_Handle handle, int width, int height)
                          {
                              auto* host = static_cast<UiHost*> (handle);
                              host->width = width;
                              host->height = height;
                              ::XResizeWindow (host->display, host->parent, static_cast<unsigned> (width), static_cast<unsigned> (height));
                              return 0;
                          } };
        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, plugin.handle() };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature touch { LV2_UI__touch, &touchFeature };
        const LV2_Feature resize { LV2_UI__resize, &resizeFeature };
        const LV2_Feature* features[] = { &instanceAccess, &parentFeature, &touch, &resize, nullptr };

        ui = descriptor->instantiate (descriptor, Lv2Host::uri, "", write, this, &widget, features);
        if (ui != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~UiHost()
    {
        if (ui != nullptr)
            descriptor->cleanup (ui);
    }

    bool isOpen() const { return ui != nullptr && idle != nullptr && widget != nullptr; }

    // Idle calls as a host makes them, with the plug-in running between them.
    void idleFor (int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 20)
        {
            idle->idle (ui);
            plugin.run (256);
            ::XSync (display, 0);
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    }

    void portEvent (std::uint32_t port, float value)
    {
        plugin.controls[port] = value;
        descriptor->port_event (ui, port, sizeof (float), 0, &value);
    }

    juce::Image screenshot()
    {
        ::XSync (display, 0);
        juce::Image image (juce::Image::RGB, width, height, true);
        if (auto* x = ::XGetImage (display, parent, 0, 0, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < height; ++y)
                for (int i = 0; i < width; ++i)
                {
                    const auto pixel = XGetPixel (x, i, y);
                    image.setPixelAt (i, y, juce::Colour (static_cast<juce::uint8> (pixel >> 16), static_cast<juce::uint8> (pixel >> 8), static_cast<juce::uint8> (pixel)));
                }
            XDestroyImage (x);
        }
        return image;
    }

    std::vector<std::string> said; // "grab 10", "write 10 -3.5", "release 10", in order
    int width = 0, height = 0;

private:
    static void write (LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol, const void* buffer)
    {
        auto* host = static_cast<UiHost*> (controller);
        if (protocol != 0 || size != sizeof (float))
        {
            host->said.push_back ("bad write");
            return;
        }
        const float value = *static_cast<const float*> (buffer);
        host->plugin.controls[port] = value; // as a host does: the control takes it
        char text[32];
        std::snprintf (text, sizeof (text), "%g", static_cast<double> (value)); // six digits: 0.7f * 100 reads 70
        host->said.push_back ("write " + std::to_string (port) + " " + text);
    }

    Lv2Host& plugin;
    ::Display* display;
    ::Window parent;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Touch touchFeature {};
    LV2UI_Resize resizeFeature {};
};

// Where a control of the editor sits, found in an editor of our own at the same size.
juce::Rectangle<int> boundsOf (BorstenharfeEditor& editor, const juce::String& title)
{
    std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& c) -> juce::Component*
    {
        if (auto* button = dynamic_cast<juce::Button*> (&c); button != nullptr && button->getButtonText() == title)
            return &c;
        if (auto* slider = dynamic_cast<juce::Slider*> (&c); slider != nullptr && slider->getTitle() == title)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find (*child))
                return found;
        return nullptr;
    };
    auto* found = find (editor);
    return found == nullptr ? juce::Rectangle<int>() : editor.getLocalArea (found, found->getLocalBounds());
}

// The share of pixels of an area whose colour differs by more than a little.
double changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            changed += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue()) > 48 ? 1 : 0;
        }
    return area.isEmpty() ? 0.0 : static_cast<double> (changed) / static_cast<double> (area.getWidth() * area.getHeight());
}

void xdotool (const std::string& arguments)
{
    ASSERT_EQ (std::system (("xdotool " + arguments).c_str()), 0) << arguments;
}

class Lv2Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (Lv2Host::libraryPath().empty())
            GTEST_SKIP() << "BORSTENHARFE_LV2 is not set (run through CTest)";
        display = ::XOpenDisplay (nullptr);
        // Hosts' toolkits keep X errors from ending the process (GTK reports them); JUCE in a plug-in
        // leaves the handler to the host, and without a window manager some of its window hints fail.
        ::XSetErrorHandler ([] (::Display*, ::XErrorEvent*) { return 0; });
        if (display == nullptr)
            GTEST_SKIP() << "no X display: CTest runs this on its own Xvfb as hosts.lv2.EditorInTheHostsWindow";
        parent = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 400, 300, 0, 0, 0);
        ::XMapWindow (display, parent);
        ::XSync (display, 0);
    }

    void TearDown() override
    {
        if (display != nullptr)
        {
            ::XDestroyWindow (display, parent);
            ::XCloseDisplay (display);
        }
    }

    ::Display* display = nullptr;
    ::Window parent = 0;
};
} // namespace

TEST_F (Lv2Editor, ShowsTheEditorWritesItsMovesBetweenGrabsAndFollowsTheHost)
{
    Lv2Host plugin;
    ASSERT_TRUE (plugin.isLoaded());
    plugin.run (256);
    UiHost host (plugin, display, parent);
    ASSERT_TRUE (host.isOpen());
    host.idleFor (1500);

    // The editor at its own size, as it paints itself.
    BorstenharfeProcessor processor;
    BorstenharfeEditor editor (processor);
    ASSERT_EQ (host.width, editor.getWidth());
    ASSERT_EQ (host.height, editor.getHeight());
    const auto shown = host.screenshot();
    const auto painted = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    EXPECT_LT (changedShare (shown, painted, shown.getBounds()), 0.02) << "the window does not show the editor";

    // A knob dragged down: the host's control follows between a grab and its release.
    const auto gain = boundsOf (editor, juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke"));
    ASSERT_FALSE (gain.isEmpty());
    const auto x = std::to_string (gain.getCentreX());
    const int y = gain.getCentreY();
    host.said.clear();
    xdotool ("mousemove " + x + " " + std::to_string (y) + " mousedown 1 mousemove " + x + " " + std::to_string (y + 20)
             + " sleep 0.1 mousemove " + x + " " + std::to_string (y + 60) + " sleep 0.1 mouseup 1");
    host.idleFor (500);
    ASSERT_GE (host.said.size(), 3u);
    EXPECT_EQ (host.said.front(), "grab 10");
    EXPECT_EQ (host.said.back(), "release 10");
    for (size_t i = 1; i + 1 < host.said.size(); ++i)
        EXPECT_EQ (host.said[i].rfind ("write 10 ", 0), 0u) << host.said[i];
    EXPECT_LT (plugin.controls[10], -1.0f) << "the knob went down";

    // A button: one write, grabbed on its own.
    host.said.clear();
    const auto squeal = boundsOf (editor, "Quieken");
    xdotool ("mousemove " + std::to_string (squeal.getCentreX()) + " " + std::to_string (squeal.getCentreY()) + " click 1");
    host.idleFor (300);
    EXPECT_EQ (host.said, (std::vector<std::string> { "grab 0", "write 0 3", "release 0" }));

    // The host moves a control, and the plug-in takes a port's value on the audio thread: the knobs follow.
    const auto before = host.screenshot();
    host.said.clear();
    host.portEvent (10, 6.0f);
    plugin.controls[4] = -1.0f; // Alter, from a port only
    host.idleFor (300);
    const auto after = host.screenshot();
    EXPECT_GT (changedShare (before, after, gain), 0.01) << "the gain knob did not move";
    EXPECT_GT (changedShare (before, after, boundsOf (editor, "Alter")), 0.01) << "the age knob did not move";
    EXPECT_EQ (host.said.size(), 0u) << "the host's own values went back to it";
}

// A session of the earlier LV2 brought its values in its state, while the host's controls stand at
// their defaults: the editor, once open, writes each of them to the host's control, grabbed on its own.
TEST_F (Lv2Editor, WritesTheValuesOfAnEarlierLv2sStateToTheHostsControls)
{
    Lv2Host plugin;
    ASSERT_TRUE (plugin.isLoaded());
    const auto* sound = factorySounds::named ("Alter Eber");
    ASSERT_NE (sound, nullptr);
    const Lv2Host::State earlier { { std::string (Lv2Host::uri) + ":StateString",
                                     Lv2Host::text (plugin.urid (LV2_ATOM__String), sound->state.toBase64Encoding().toStdString()) } };
    ASSERT_EQ (plugin.restore (earlier), LV2_STATE_SUCCESS);
    plugin.run (256);

    UiHost host (plugin, display, parent);
    ASSERT_TRUE (host.isOpen());
    // The host tells the UI its controls' values, the defaults.
    const auto defaults = Lv2Host::defaults();
    for (std::uint32_t port = 0; port < Lv2Host::numControls; ++port)
        host.portEvent (port, defaults[port]);
    host.idleFor (300);

    // "Alter Eber" differs from the defaults in call, spike, age, rough, snout, release and stall.
    const std::vector<std::string> expected { "grab 0", "write 0 1", "release 0", "grab 3", "write 3 35", "release 3",
                                              "grab 4", "write 4 1", "release 4", "grab 5", "write 5 75", "release 5",
                                              "grab 6", "write 6 35", "release 6", "grab 8", "write 8 0.35", "release 8",
                                              "grab 9", "write 9 12", "release 9" };
    EXPECT_EQ (host.said, expected);

    // From then on the ports lead again: a host's change is taken.
    host.said.clear();
    host.portEvent (10, -3.0f);
    host.idleFor (100);
    EXPECT_EQ (host.said.size(), 0u);
    EXPECT_EQ (plugin.controls[4], 1.0f);
}
