/*
 * Tests the plug-in editor's controls, sizing and tooltips against a live processor. A test starts
 * from the fixture's new editor, acts on one side (a slider, a click, typed text or a parameter)
 * and checks that the other side followed. Where traffic to the host matters, a HostRecorder on
 * the stack is registered around the action and removed before it goes out of scope. Button clicks
 * are posted messages, so their effect shows once dispatchPendingMessages has run.
 */
#include "EditorTestSupport.h"

#include <array>

using editor_testing::EditorTest;
using editor_testing::HostRecorder;

namespace
{
// Captions are decoded as UTF-8, but defaultText goes through juce::String's plain char
// constructor, so it must stay ASCII. It is expected both in a new editor and after a double
// click.
struct KnobCase
{
    const char* parameterID;
    const char* caption;
    const char* defaultText;
};

// Left to right.
const std::array<KnobCase, 9> knobCases { {
    { "spike", "Stachel", "60 %" },
    { "age", "Alter", "Sau" },
    { "rough", "Rauheit", "35 %" },
    { "snout", "Schnauze", "50 %" },
    { "breath", "Atem", "0 %" },
    { "tune", u8"Tonschärfe", "70 %" },
    { "release", "Ausklang", "180 ms" },
    { "stall", "Stall", "18 %" },
    { "gain", u8"Lautstärke", "0.0 dB" },
} };

BorstenharfeEditor::Knob& knobFor (BorstenharfeEditor& editor, const char* parameterID)
{
    return editor_testing::knob (editor, parameterID);
}

// Calls the slider's double-click handler directly with a made-up event: one point, click count 2,
// no drag. No real pointer takes part, and the slider must be enabled for the handler to act.
void doubleClick (juce::Slider& slider)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> centre (42.0f, 43.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (source, centre, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &slider, &slider, now, centre, now, 2, false);
    slider.mouseDoubleClick (event);
}
} // namespace

TEST_F (EditorTest, KnobsShowCaptionsAndTheParameterValueTextsLeftToRight)
{
    for (size_t k = 0; k < knobCases.size(); ++k)
    {
        const auto& c = knobCases[k];
        SCOPED_TRACE (c.parameterID);
        auto& knob = knobFor (*editor, c.parameterID);
        EXPECT_EQ (&knob, &editor->getKnobs()[k]);
        EXPECT_EQ (knob.label.getText(), juce::String::fromUTF8 (c.caption));
        EXPECT_EQ (knob.slider.getTitle(), juce::String::fromUTF8 (c.caption));
        EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), juce::String (c.defaultText));
    }

    // Left to right on the panel, side by side, each caption centred above its knob.
    const auto& knobs = editor->getKnobs();
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        EXPECT_EQ (knobs[k].label.getBounds().getCentreX(), knobs[k].slider.getBounds().getCentreX()) << k;
        EXPECT_LE (knobs[k].label.getBottom(), knobs[k].slider.getY()) << k;
        if (k > 0)
            EXPECT_LE (knobs[k - 1].slider.getRight(), knobs[k].slider.getX()) << k;
    }

    EXPECT_EQ (editor->findKnob ("call"), nullptr);
    EXPECT_EQ (editor->findKnob ("loudness"), nullptr);

    auto& gain = knobFor (*editor, "gain").slider;
    setParameter ("gain", -24.0f);
    EXPECT_EQ (gain.getTextFromValue (gain.getValue()), "-24.0 dB");

    // The text must follow the value in its unit too: the release default reads 180 ms, while 1.5
    // switches to seconds with two decimals.
    auto& release = knobFor (*editor, "release").slider;
    setParameter ("release", 1.5f);
    EXPECT_EQ (release.getTextFromValue (release.getValue()), "1.50 s");
}

TEST_F (EditorTest, TypedKnobTextIsReadInTheParameterUnit)
{
    auto* valueBox = &editor_testing::valueBox (knobFor (*editor, "spike").slider);
    EXPECT_EQ (valueBox->getText(), "60 %");

    HostRecorder host;
    processor->addListener (&host);

    // The synchronous notification makes the slider read the text before setText returns, so the
    // parameter can be checked at once. 0.5 is taken as the raw value and shown again as 50 %.
    valueBox->setText ("0.5", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue ("spike"), 0.5f);
    EXPECT_EQ (valueBox->getText(), "50 %");

    // Typing 50 into a percent knob means 50 in the parameter's 0..1 unit: the maximum.
    valueBox->setText ("50", juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rawValue ("spike"), 1.0f);

    processor->removeListener (&host);
    // Both texts change the value, 0.6 to 0.5 and then 0.5 to 1.0, and each must arrive as its own
    // complete gesture.
    EXPECT_EQ (host.gestureBegins, 2);
    EXPECT_EQ (host.gestureEnds, 2);
}

TEST_F (EditorTest, DoubleClickReturnsEveryKnobToItsDefault)
{
    setParameter ("source", 1.0f); // the tune knob is disabled otherwise

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.parameterID);
        auto& slider = knobFor (*editor, c.parameterID).slider;
        auto& parameter = testing_support::parameter (*processor, c.parameterID);

        slider.setValue (slider.getMinimum() + 0.9 * (slider.getMaximum() - slider.getMinimum()), juce::sendNotificationSync);
        // Without this a knob already at its default would pass the checks below without moving. A
        // failed ASSERT leaves the whole test, not just this knob.
        ASSERT_NE (parameter.getValue(), parameter.getDefaultValue());

        // Registered after the move above, so the counts hold the double click's own gesture and
        // nothing earlier.
        HostRecorder host;
        processor->addListener (&host);
        doubleClick (slider);
        processor->removeListener (&host);

        EXPECT_FLOAT_EQ (parameter.getValue(), parameter.getDefaultValue());
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String (c.defaultText));
        EXPECT_EQ (host.gestureBegins, 1);
        EXPECT_EQ (host.gestureEnds, 1);
    }
}

TEST_F (EditorTest, CallButtonsCarryTheChoiceNamesAndOneIsLit)
{
    const std::array<const char*, 4> names { "Nach Alter", "Grunzen", "Oink", "Quieken" };

    for (size_t k = 0; k < names.size(); ++k)
    {
        EXPECT_EQ (editor->getCallButton (k).getButtonText(), names[k]);
        EXPECT_EQ (editor->getCallButton (k).getToggleState(), k == 0);
        EXPECT_TRUE (editor->getCallButton (k).getTooltip().isNotEmpty());
    }

    EXPECT_EQ (editor->getSourceButton (0).getButtonText(), "Synthese");
    EXPECT_EQ (editor->getSourceButton (1).getButtonText(), "Echte Schweine");
}

TEST_F (EditorTest, ClickingACallButtonSendsOneGestureAndClickingTheLitOneSendsNothing)
{
    HostRecorder host;
    processor->addListener (&host);

    // triggerClick posts the click; nothing has happened until the messages are dispatched.
    editor->getCallButton (2).triggerClick();
    editor_testing::dispatchPendingMessages();

    EXPECT_FLOAT_EQ (rawValue ("call"), 2.0f);
    EXPECT_EQ (host.gestureBegins, 1);
    EXPECT_EQ (host.gestureEnds, 1);
    EXPECT_EQ (host.changes, 1);
    EXPECT_TRUE (editor->getCallButton (2).getToggleState());
    EXPECT_FALSE (editor->getCallButton (0).getToggleState());

    // Zeroes the counters by assignment. The object keeps its address, so it stays registered with
    // the processor.
    host = {};
    editor->getCallButton (2).triggerClick();
    editor_testing::dispatchPendingMessages();

    EXPECT_EQ (host.gestureBegins, 0);
    EXPECT_EQ (host.changes, 0);
    EXPECT_TRUE (editor->getCallButton (2).getToggleState()) << "a click never unlights a button";

    processor->removeListener (&host);
}

TEST_F (EditorTest, HostChangeOfCallRelightsTheButtonWithoutAnEcho)
{
    auto& call = testing_support::parameter (*processor, "call");

    // Starts away from the default 0, so every step is a real change, and ends back on button 0.
    for (int choice : { 3, 1, 0 })
    {
        call.setValueNotifyingHost (call.convertTo0to1 ((float) choice));

        // Joins after the host's own change, which would be counted as well. Any count here would
        // be the editor sending the value back.
        HostRecorder host;
        processor->addListener (&host);
        editor_testing::dispatchPendingMessages();
        processor->removeListener (&host);

        EXPECT_EQ (host.changes, 0);
        EXPECT_EQ (host.gestureBegins, 0);

        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ (editor->getCallButton (k).getToggleState(), (int) k == choice) << "choice " << choice;
    }
}

TEST_F (EditorTest, SourceSwitchesTuneKnobAndCredits)
{
    auto& tune = knobFor (*editor, "tune");

    EXPECT_TRUE (editor->getSourceButton (0).getToggleState());
    EXPECT_FALSE (editor->getSourceButton (1).getToggleState());
    EXPECT_FALSE (editor->getCreditsLabel().isVisible());
    EXPECT_FALSE (tune.slider.isEnabled());
    EXPECT_LT (tune.slider.getAlpha(), 1.0f) << "a knob that does nothing looks dimmed";
    EXPECT_EQ (tune.label.getAlpha(), tune.slider.getAlpha()) << "its caption dims with it";
    EXPECT_TRUE (tune.label.isEnabled()) << "the caption is only dimmed";

    // The source must gate the tune knob alone. juce::String compares the characters; two bare
    // char pointers would compare addresses.
    for (const auto& c : knobCases)
        if (juce::String (c.parameterID) != "tune")
            EXPECT_TRUE (knobFor (*editor, c.parameterID).slider.isEnabled()) << c.parameterID;

    editor->getSourceButton (1).triggerClick();
    editor_testing::dispatchPendingMessages();

    EXPECT_FLOAT_EQ (rawValue ("source"), 1.0f);
    EXPECT_FALSE (editor->getSourceButton (0).getToggleState());
    EXPECT_TRUE (editor->getSourceButton (1).getToggleState());
    EXPECT_TRUE (editor->getCreditsLabel().isVisible());
    EXPECT_TRUE (editor->getCreditsLabel().getText().startsWith ("Aufnahmen: "));
    EXPECT_TRUE (tune.slider.isEnabled());
    EXPECT_EQ (tune.slider.getAlpha(), 1.0f) << "no longer dimmed";
    EXPECT_EQ (tune.label.getAlpha(), 1.0f);

    // Back through the parameter instead of the button: the editor must follow a change it did not
    // make.
    setParameter ("source", 0.0f);
    EXPECT_FALSE (editor->getCreditsLabel().isVisible());
    EXPECT_FALSE (tune.slider.isEnabled());
    EXPECT_LT (tune.slider.getAlpha(), 1.0f);
}

TEST_F (EditorTest, OpensAtDesignSizeAndClampsToTheLimitsAtFixedAspect)
{
    EXPECT_EQ (editor->getWidth(), 980);
    EXPECT_EQ (editor->getHeight(), 680);

    struct SizeCase
    {
        int askedWidth, askedHeight, width, height;
    };

    // The limits are 0.75 and 2 times the design size: 400 by 300 grows to 735 by 510, and 4000 by
    // 3000 shrinks to 1960 by 1360. 1470 by 1020 lies between them and passes unchanged.
    for (const auto& c : { SizeCase { 400, 300, 735, 510 }, SizeCase { 4000, 3000, 1960, 1360 },
                           SizeCase { 1470, 1020, 1470, 1020 } })
    {
        editor->setBoundsConstrained ({ 0, 0, c.askedWidth, c.askedHeight });
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // Cross-multiplied to stay in integers: 735 * 34 and 510 * 49 are both 24990.
        EXPECT_EQ (editor->getWidth() * 34, editor->getHeight() * 49);

        const auto transform = editor->getContent().getTransform();
        EXPECT_FLOAT_EQ (transform.mat00, (float) c.width / 980.0f);
        EXPECT_FLOAT_EQ (transform.mat11, (float) c.width / 980.0f);
        // The layout stays in design pixels at any size; the transform alone does the scaling.
        EXPECT_EQ (editor->getContent().getBounds(), juce::Rectangle<int> (0, 0, 980, 680));
    }
}

TEST_F (EditorTest, KeyboardShowsC1ToC7WithoutScrollButtons)
{
    const auto& keyboard = editor->getKeyboard();
    EXPECT_EQ (keyboard.getRangeStart(), 24);
    EXPECT_EQ (keyboard.getRangeEnd(), 96);
    // C1 to C7 is six octaves of seven white keys plus the top C: 43 keys sharing 948 pixels.
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 948.0f / 43.0f);
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 24);
    EXPECT_LE (keyboard.getKeyStartPosition (96) + keyboard.getKeyWidth(), 948.0f + 0.01f);
    // With middle C (note 60) named C4, note 24 is C1 and note 96 is C7.
    EXPECT_EQ (keyboard.getOctaveForMiddleC(), 4);
}

TEST_F (EditorTest, StallLetsMouseClicksFallThrough)
{
    auto& stall = editor->getStall();
    // Both start as true so that a call that left them alone would fail the test.
    bool clicks = true, childClicks = true;
    stall.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);

    auto& content = editor->getContent();
    EXPECT_EQ (content.getComponentAt (juce::Point<int> (400, 200)), &content);
}

TEST_F (EditorTest, TooltipsScaleWithTheEditor)
{
    juce::TooltipWindow* tooltip = nullptr;
    // The tooltip window must be a child of the content, because that is where the scaling
    // transform sits.
    for (auto* child : editor->getContent().getChildren())
        if (auto* window = dynamic_cast<juce::TooltipWindow*> (child))
            tooltip = window;
    ASSERT_NE (tooltip, nullptr);

    auto& knob = knobFor (*editor, "tune").slider;
    const auto tip = knob.getTooltip();
    auto& lookAndFeel = dynamic_cast<VelmoraLookAndFeel&> (editor->getLookAndFeel());
    const auto designSize = lookAndFeel.getTooltipBounds (tip, {}, { 0, 0, 980, 680 }).getWidth();

    for (const auto width : { 735, 1960 })
    {
        SCOPED_TRACE (width);
        // Multiplied before dividing, since 34 / 49 alone is 0 in integers; 735 gives exactly 510.
        editor->setSize (width, width * 34 / 49);
        const auto scale = (float) width / 980.0f;

        tooltip->displayTip (knob.localPointToGlobal (knob.getLocalBounds().getCentre()), tip);
        ASSERT_TRUE (tooltip->isVisible());

        // Converts through the content's transform into editor pixels, where a tip at width 735
        // measures 0.75 of its design width. Two pixels allow for rounding.
        const auto area = editor->getLocalArea (tooltip, tooltip->getLocalBounds());
        EXPECT_NEAR ((float) area.getWidth(), (float) designSize * scale, 2.0f);
        EXPECT_TRUE (editor->getLocalBounds().contains (area));
        tooltip->hideTip();
    }
}
