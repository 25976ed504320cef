#include "EditorTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>
#include <vector>

using testing_support::pumpUntil;

using editor_testing::EditorTest;

namespace
{
// A private X server for the tests that need a real window, real clicks and real key presses,
// so they never touch the session of whoever runs them. It must start before JUCE first opens the
// display in this process (CTest runs every test in a process of its own). With -terminate it
// ends with the process's last connection, so it never outlives the test.
class PrivateDisplay
{
public:
    static bool isAvailable()
    {
        static PrivateDisplay display;
        return display.started && ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
    }

private:
    PrivateDisplay()
    {
        // Xvfb picks a free display number itself and writes it to the descriptor -displayfd names.
        if (! server.start ({ "Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-terminate" },
                            juce::ChildProcess::wantStdOut))
            return;

        juce::String number;
        char c = 0;
        while (server.readProcessOutput (&c, 1) == 1 && c != '\n')
            number << c;

        if (number.isEmpty() || ! number.containsOnly ("0123456789"))
            return;

        setenv ("DISPLAY", (":" + number).toRawUTF8(), 1);
        started = internWindowManagerAtoms();
    }

    ~PrivateDisplay()
    {
        if (server.isRunning())
            server.kill();
    }

    // JUCE 7 looks the window manager's atoms up once, when it connects, and sets WM_PROTOCOLS
    // on every window without checking that it exists; outside a standalone program nothing
    // catches the X error a bare server answers with. Interning the atoms first, on a connection
    // that stays open for the life of the process, stands in for a window manager.
    static bool internWindowManagerAtoms()
    {
        using OpenDisplay = void* (*) (const char*);
        using InternAtoms = int (*) (void*, char**, int, int, unsigned long*);

        auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (xlib == nullptr)
            return false;

        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
        const auto internAtoms = reinterpret_cast<InternAtoms> (dlsym (xlib, "XInternAtoms"));
        auto* display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
        if (display == nullptr || internAtoms == nullptr)
            return false;

        std::array<const char*, 9> names { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                           "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" };
        std::array<unsigned long, 9> atoms {};
        return internAtoms (display, const_cast<char**> (names.data()), (int) names.size(), 0, atoms.data()) != 0;
    }

    juce::ChildProcess server;
    bool started = false;
};

bool xdotool (juce::StringArray arguments)
{
    arguments.insert (0, "xdotool");
    juce::ChildProcess tool;
    return tool.start (arguments, 0) && tool.waitForProcessToFinish (5000) && tool.getExitCode() == 0;
}

// Remembers where the last click went down and counts the clicks that have come up again.
struct ClickWatcher : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent& e) override { pressed = e.eventComponent; }
    void mouseUp (const juce::MouseEvent&) override { ++released; }

    juce::Component* pressed = nullptr;
    int released = 0;
};

// The editor in a real window on a display of its own, with the computer keys on the on-screen
// keyboard as after opening the window.
class EditorOnScreen : public EditorTest
{
protected:
    void SetUp() override
    {
        if (! PrivateDisplay::isAvailable())
            GTEST_SKIP() << "no private X display: Xvfb is missing, or JUCE opened the display earlier in this process "
                            "(run these tests in a process of their own, as CTest does)";
        if (! xdotool ({ "version" }))
            GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";

        EditorTest::SetUp();
        editor->getWebsiteLink().setURL ({}); // a click must not open a browser
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->getContent().addMouseListener (&clicks, true);

        auto& keyboard = editor->getKeyboard();
        ASSERT_TRUE (pumpUntil ([&]
        {
            keyboard.grabKeyboardFocus();
            return keyboard.hasKeyboardFocus (false);
        })) << "the window never took the keyboard focus";
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->getContent().removeMouseListener (&clicks);
            editor->removeFromDesktop();
        }

        EditorTest::TearDown();
    }

    // A left click at the centre of the component, through the X server.
    juce::Component* click (juce::Component& target)
    {
        const auto centre = target.getScreenBounds().getCentre();
        const auto releasedBefore = clicks.released;
        clicks.pressed = nullptr;

        EXPECT_TRUE (xdotool ({ "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" }));
        EXPECT_TRUE (pumpUntil ([&] { return clicks.released > releasedBefore; })) << "the click never arrived";
        return clicks.pressed;
    }

    bool noteOn (int note) { return processor->keyboardState.isNoteOn (1, note); }

    bool keyDownPlays (const char* key, int note)
    {
        xdotool ({ "keydown", key });
        return pumpUntil ([&] { return noteOn (note); });
    }

    bool keyUpStops (const char* key, int note)
    {
        xdotool ({ "keyup", key });
        return pumpUntil ([&] { return ! noteOn (note); });
    }

    ClickWatcher clicks;
};

struct ClickCase
{
    const char* name;
    std::function<juce::Component& (BorstenharfeEditor&)> control;
};

const std::vector<ClickCase> controlsWithoutText {
    { "call button 0", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getCallButton (0); } },
    { "call button 1", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getCallButton (1); } },
    { "call button 2", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getCallButton (2); } },
    { "call button 3", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getCallButton (3); } },
    { "source button 0", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getSourceButton (0); } },
    { "source button 1", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getSourceButton (1); } },
    { "website link", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getWebsiteLink(); } },
    { "knob", [] (BorstenharfeEditor& e) -> juce::Component& { return e.getKnobs().front().slider; } },
};
} // namespace

TEST_F (EditorOnScreen, ComputerKeysPlayAfterAClickOnAnyControlWithoutText)
{
    ASSERT_TRUE (keyDownPlays ("a", 60)) << "the keys play before any click";
    ASSERT_TRUE (keyUpStops ("a", 60));

    for (const auto& c : controlsWithoutText)
    {
        SCOPED_TRACE (c.name);
        auto& control = c.control (*editor);

        EXPECT_EQ (click (control), &control);
        EXPECT_TRUE (keyDownPlays ("a", 60)) << "key a after the click";

        // A held key keeps sounding through a click.
        click (control);
        EXPECT_TRUE (noteOn (60)) << "the click released the held key";
        EXPECT_TRUE (keyUpStops ("a", 60));
    }
}

TEST_F (EditorOnScreen, AValueBoxKeepsTheKeysWhileItsTextIsEditedAndGivesThemBackAfter)
{
    auto& box = editor_testing::valueBox (editor->getKnobs().front().slider);

    for (const auto* ending : { "Return", "Escape" })
    {
        SCOPED_TRACE (ending);
        click (box);
        ASSERT_TRUE (pumpUntil ([&] { return box.getCurrentTextEditor() != nullptr; })) << "the click opened no text field";

        xdotool ({ "key", "a" });
        EXPECT_TRUE (pumpUntil ([&] { return box.getCurrentTextEditor() != nullptr && box.getCurrentTextEditor()->getText() == "a"; }))
            << "the typed key went elsewhere";
        EXPECT_FALSE (noteOn (60)) << "a key typed into the value box played a note";

        xdotool ({ "key", ending });
        ASSERT_TRUE (pumpUntil ([&] { return ! box.isBeingEdited(); }));
        EXPECT_TRUE (keyDownPlays ("a", 60)) << "the keys did not come back after typing";
        EXPECT_TRUE (keyUpStops ("a", 60));
    }
}

TEST_F (EditorOnScreen, TabStillReachesEveryControlAndAClickBringsTheKeysBack)
{
    setParameter ("source", 1.0f); // the tune knob takes no focus while it is disabled
    editor_testing::dispatchPendingMessages();

    std::vector<juce::Component*> controls { &editor->getWebsiteLink(), &editor->getKeyboard() };
    for (size_t i = 0; i < 2; ++i)
        controls.push_back (&editor->getSourceButton (i));
    for (size_t k = 0; k < 4; ++k)
        controls.push_back (&editor->getCallButton (k));
    for (auto& knob : editor->getKnobs())
        controls.push_back (&knob.slider);

    // The control that owns the focused component (a knob owns its value box and its text field).
    const auto focusedControl = [&]() -> juce::Component*
    {
        for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
            if (std::find (controls.begin(), controls.end(), c) != controls.end())
                return c;
        return nullptr;
    };

    std::vector<juce::Component*> reached;
    for (size_t step = 0; step < controls.size(); ++step)
    {
        // A knob's text field is made anew for every visit, possibly at the address of the last one.
        juce::Component::SafePointer<juce::Component> before (juce::Component::getCurrentlyFocusedComponent());
        xdotool ({ "key", "Tab" });
        ASSERT_TRUE (pumpUntil ([&] { return juce::Component::getCurrentlyFocusedComponent() != before.getComponent(); }))
            << "Tab did not move on after " << reached.size() << " controls";
        reached.push_back (focusedControl());
    }

    for (auto* control : controls)
        EXPECT_NE (std::find (reached.begin(), reached.end(), control), reached.end())
            << "Tab never reached " << control->getTitle() << control->getName();

    // The focus now rests on some control other than the keyboard; a click hands the keys back.
    xdotool ({ "key", "Tab" });
    ASSERT_TRUE (pumpUntil ([&] { return focusedControl() != &editor->getKeyboard(); }));
    click (editor->getCallButton (2));
    EXPECT_TRUE (keyDownPlays ("a", 60));
    EXPECT_TRUE (keyUpStops ("a", 60));
}

TEST_F (EditorOnScreen, FocusGivenToTheWindowGoesToTheKeyboard)
{
    editor->getCallButton (1).grabKeyboardFocus();
    juce::Component::unfocusAllComponents();

    // As a host does with its top-level component when the plug-in window is activated.
    editor->grabKeyboardFocus();
    EXPECT_TRUE (editor->getKeyboard().hasKeyboardFocus (false));
    EXPECT_TRUE (keyDownPlays ("a", 60));
    EXPECT_TRUE (keyUpStops ("a", 60));
}
