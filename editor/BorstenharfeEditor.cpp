/*
 * Builds the editor window and ties its controls to the processor's parameters. The constructor
 * puts the controls into one fixed-size panel, and resized scales that panel to the window. A
 * click on a choice button writes to the parameter, and the parameter's attachment calls showCall
 * or showSource, which light the buttons. The knobs must be set up before the source switch,
 * because the switch's first update already dims one of them. Tuning files dropped on the window
 * go straight to the processor.
 */
#include "editor/BorstenharfeEditor.h"

#include "editor/EditorSettings.h"
#include "editor/TuningFiles.h"
#include "engine/ParameterIDs.h"

#include <string_view>

namespace
{
// A row's position is both the knob's place on the panel and its index in knobs. The texts are
// UTF-8 bytes and must pass through utf8 before JUCE shows them.
struct KnobSpec
{
    const char* parameterID;
    const char* caption;
    const char* tooltip;
};

// Left to right.
constexpr std::array<KnobSpec, 9> knobSpecs { {
    { pig::ids::spike, "Stachel", "Wie scharf die Taste zusticht: Anschleifen und Attack" },
    { pig::ids::age, "Alter", u8"Rachengröße: vom Ferkel bis zum Eber" },
    { pig::ids::rough, "Rauheit", u8"Heiserkeit, Atemgeräusch und Sättigung" },
    { pig::ids::snout, "Schnauze", "Nasenanteil" },
    { pig::ids::breath, "Atem", u8"0 % hält den Ton, höher: Rufe in Stößen mit Luftholen" },
    { pig::ids::tune, u8"Tonschärfe", "Nur echte Schweine: 0 % Originalaufnahme, 100 % voll auf die Note gestimmt" },
    { pig::ids::release, "Ausklang", u8"Länge des Ausklangs beim Loslassen" },
    { pig::ids::stall, "Stall", "Raumanteil" },
    { pig::ids::gain, u8"Lautstärke", "Ausgangspegel" },
} };

// Compares the text of the IDs, not their pointers, and returns the table's size when no row
// matches. Being constexpr, it can also run at compile time: the tune row is the sixth, so its
// index is 5.
constexpr size_t knobIndex (std::string_view parameterID)
{
    for (size_t k = 0; k < knobSpecs.size(); ++k)
        if (parameterID == knobSpecs[k].parameterID)
            return k;
    return knobSpecs.size();
}

constexpr size_t tuneKnob = knobIndex (pig::ids::tune);
// Without this check, a table that lost its tune row would give index 9 and showSource would reach
// past the end of knobs.
static_assert (tuneKnob < knobSpecs.size(), "the source switch dims the tune knob");

// Holds what the parameter cannot supply. The button's text comes from the parameter's own list of
// choices.
struct ButtonSpec
{
    const char* tooltip;
    // Flags for the sides that touch a neighbour, so the buttons draw as one bar: the ends join on
    // one side, the middle ones on both.
    int connectedEdges;
};

// The order must follow the parameter's choices, because a button's index is the value it writes.
const std::array<ButtonSpec, 4> callButtonSpecs { {
    { "Tief grunzen, mittig oinken, hoch quieken", juce::Button::ConnectedOnRight },
    { "Alle Tasten grunzen", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
    { "Alle Tasten machen Oink", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight },
    { "Alle Tasten quieken", juce::Button::ConnectedOnLeft },
} };

const std::array<ButtonSpec, 2> sourceButtonSpecs { {
    { "Synthetische Schweine: exakt gestimmt", juce::Button::ConnectedOnRight },
    { u8"Echte Aufnahmen vom Grunzen bis zum Quieken, Stimmung über die Tonschärfe", juce::Button::ConnectedOnLeft },
} };

// A juce::String built directly from a char pointer expects plain ASCII, so the umlauts need this
// conversion.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// The parent does not take ownership; the label stays a member of the editor.
void addCaption (juce::Component& parent, juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centredRight);
    caption.setFont (velmora::font (12.0f, juce::Font::bold).withExtraKerningFactor (0.3f));
    parent.addAndMakeVisible (caption);
}

// One segmented bar of buttons, one per choice of the attachment's parameter: a click chooses, the
// parameter alone lights a button. A choice list shorter than the bar leaves the rest blank.
template <size_t numButtons>
void addChoiceButtons (juce::Component& parent, std::array<juce::TextButton, numButtons>& buttons,
                       const std::array<ButtonSpec, numButtons>& specs, const juce::StringArray& choices,
                       juce::ParameterAttachment& attachment)
{
    for (size_t i = 0; i < numButtons; ++i)
    {
        auto& button = buttons[i];
        button.setButtonText ((int) i < choices.size() ? choices[(int) i] : juce::String());
        button.setTitle (button.getButtonText());
        button.setTooltip (utf8 (specs[i].tooltip));
        // With toggling off, a click leaves the light alone until the parameter reports its new
        // value, so host automation and clicks take the same path.
        button.setClickingTogglesState (false);
        button.setConnectedEdges (specs[i].connectedEdges);
        // The attachment is held by reference, so it must exist before this call and live as long
        // as the button can be clicked. The complete gesture lets a host record the click as one
        // finished change.
        button.onClick = [&attachment, i] { attachment.setValueAsCompleteGesture ((float) i); };
        parent.addAndMakeVisible (button);
    }
}
} // namespace

// The stall keeps a pointer to the raw call value and a callback into the processor, so the
// processor must outlive the editor.
BorstenharfeEditor::BorstenharfeEditor (BorstenharfeProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      stall (p.keyboardState, p.parameterState.getRawParameterValue (pig::ids::call),
             [&p] (int key) { return p.getTuning().keySounds (key); }),
      keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);
    // The controls become children of content rather than of the editor, so a single transform
    // scales them all.
    addAndMakeVisible (content);
    content.addAndMakeVisible (stall);

    addWebsiteLink();
    addCallButtons();
    addKnobs();
    // Dims the tune knob, so it comes after the knobs.
    addSourceSwitch();
    addKeyboard();
    keepTheKeysOnTheKeyboard();

    // The tip's rounded corners show the panel behind them.
    tooltipWindow.setOpaque (false);

    // The sliders made their value boxes before they had a parent, and so with the default look.
    // This makes them build the boxes again with the editor's look.
    content.sendLookAndFeelChange();

    setResizable (true, true);
    // These are 0.75 and 2 times the design size, in the same proportion as the fixed aspect
    // ratio.
    setResizeLimits (735, 510, 1960, 1360);
    // The casts matter: 980 / 680 in integers would give 1 instead of about 1.44.
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    // Comes last because it triggers resized, which places the controls added above.
    setSize (designWidth, designHeight);
}

BorstenharfeEditor::~BorstenharfeEditor()
{
    // lookAndFeel is a member and is destroyed before the Component base class, which must not be
    // left pointing to it.
    setLookAndFeel (nullptr);
}

void BorstenharfeEditor::addWebsiteLink()
{
    const juce::URL website (editor_settings::website);
    websiteLink.setURL (website);
    // The button has no text of its own, so the tooltip and the title are what tell a user or a
    // screen reader where it leads.
    websiteLink.setTooltip (website.getDomain());
    websiteLink.setTitle ("Velmora Soft Website");
    content.addAndMakeVisible (websiteLink);
}

void BorstenharfeEditor::addCallButtons()
{
    addCaption (content, callCaption, "RUF");

    auto& parameter = *processorRef.parameterState.getParameter (pig::ids::call);
    // Made before the buttons, whose click handlers refer to it. It calls back on the message
    // thread, so showCall may touch components directly.
    callAttachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { showCall (v); });
    addChoiceButtons (content, callButtons, callButtonSpecs, parameter.getAllValueStrings(), *callAttachment);
    // Lights the button for the current value; otherwise none would be lit until the parameter
    // next changed.
    callAttachment->sendInitialUpdate();
}

void BorstenharfeEditor::addKnobs()
{
    // knobs and knobSpecs are indexed together and must keep the same length.
    for (size_t k = 0; k < knobs.size(); ++k)
        addKnob (knobs[k], knobSpecs[k].parameterID, utf8 (knobSpecs[k].caption), utf8 (knobSpecs[k].tooltip));
}

void BorstenharfeEditor::addKnob (Knob& knob, const juce::String& parameterID, const juce::String& caption,
                                  const juce::String& tooltip)
{
    auto& slider = knob.slider;
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 92, 18);
    slider.setTooltip (tooltip);
    slider.setTitle (caption);
    // A 270 degree sweep with the gap at the bottom.
    slider.setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
    content.addAndMakeVisible (slider);

    knob.label.setText (caption, juce::dontSendNotification);
    knob.label.setJustificationType (juce::Justification::centred);
    knob.label.setFont (velmora::font (13.0f, juce::Font::bold));
    content.addAndMakeVisible (knob.label);

    // The attachment gives the slider its range, text conversion and current value from the
    // parameter, which is why none of these is set here.
    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameterState, parameterID, slider);
}

void BorstenharfeEditor::addSourceSwitch()
{
    addCaption (content, sourceCaption, "KLANG");

    creditsLabel.setText (utf8 (editor_settings::recordingsCredits), juce::dontSendNotification);
    creditsLabel.setColour (juce::Label::textColourId, juce::Colour (0xffa9bbd6));
    creditsLabel.setJustificationType (juce::Justification::centredRight);
    creditsLabel.setFont (velmora::font (10.5f, juce::Font::plain));
    // Added without being shown; showSource decides whether it is visible.
    content.addChildComponent (creditsLabel);

    auto& parameter = *processorRef.parameterState.getParameter (pig::ids::source);
    sourceAttachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float v) { showSource (v); });
    addChoiceButtons (content, sourceButtons, sourceButtonSpecs, parameter.getAllValueStrings(), *sourceAttachment);
    // Runs showSource at once, which needs the credits label, both buttons and the tune knob to be
    // in place.
    sourceAttachment->sendInitialUpdate();
}

void BorstenharfeEditor::addKeyboard()
{
    // With middle C, note 60, named C4, the notes 24 to 96 run from C1 to C7.
    keyboard.setAvailableRange (24, 96);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setScrollButtonsVisible (false);
    // The computer keys start at note 5 * 12 = 60, which is middle C.
    keyboard.setKeyPressBaseOctave (5);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xfff4f8ff));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff030a18));
    keyboard.setColour (juce::MidiKeyboardComponent::keySeparatorLineColourId, juce::Colour (0x8c2f5f9e));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colour (0x592aa7ff));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xffff7a2a));
    keyboard.setColour (juce::MidiKeyboardComponent::textLabelColourId, juce::Colour (0xff12386e));
    keyboard.setColour (juce::MidiKeyboardComponent::shadowColourId, juce::Colour (0x59000000));
    keyboard.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, juce::Colour (0xff0a2147));
    keyboard.setTitle ("Klaviatur");
    // First in the focus order: the focus lands here when nothing in particular asks for it, and
    // Tab goes on from here through the other controls.
    keyboard.setExplicitFocusOrder (1);
    content.addAndMakeVisible (keyboard);
}

// A click on a control leaves the computer keys on the keyboard, so a held key keeps sounding;
// Tab and screen readers still give every control the focus.
void BorstenharfeEditor::keepTheKeysOnTheKeyboard()
{
    // JUCE's keyboard releases the notes held by computer keys when it loses the focus, so even a
    // brief move to a button would cut them off.
    websiteLink.setMouseClickGrabsKeyboardFocus (false);
    for (auto& button : sourceButtons)
        button.setMouseClickGrabsKeyboardFocus (false);
    for (auto& button : callButtons)
        button.setMouseClickGrabsKeyboardFocus (false);
    for (auto& knob : knobs)
        knob.slider.setMouseClickGrabsKeyboardFocus (false);
}

BorstenharfeEditor::Knob* BorstenharfeEditor::findKnob (std::string_view parameterID) noexcept
{
    const auto k = knobIndex (parameterID);
    // An unknown ID gives index 9, which fails this test and becomes null.
    return k < knobs.size() ? &knobs[k] : nullptr;
}

// Lights the one button whose index equals the rounded value: 2.0 lights the third. A value
// outside the bar would light none.
void BorstenharfeEditor::showCall (float value)
{
    const auto choice = juce::roundToInt (value);

    for (size_t k = 0; k < callButtons.size(); ++k)
        callButtons[k].setToggleState (choice == (int) k, juce::dontSendNotification);
}

void BorstenharfeEditor::showSource (float value)
{
    // Choice 1 stands for the recordings; any other value counts as the synthetic source.
    const auto recordings = juce::roundToInt (value) == 1;

    sourceButtons[0].setToggleState (! recordings, juce::dontSendNotification);
    sourceButtons[1].setToggleState (recordings, juce::dontSendNotification);
    creditsLabel.setVisible (recordings);

    auto& tune = knobs[tuneKnob];
    // Disabling blocks the user's input but leaves the parameter's value as it is, so the setting
    // is back when the recordings are chosen again.
    tune.slider.setEnabled (recordings);
    tune.slider.setAlpha (recordings ? 1.0f : 0.4f);
    tune.label.setAlpha (recordings ? 1.0f : 0.4f);
}

// One matching file is enough to accept the drag. filesDropped then hands over the whole list,
// including files that did not match.
bool BorstenharfeEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (tuningFiles::isScale (juce::File (path)) || tuningFiles::isMapping (juce::File (path)))
            return true;
    return false;
}

void BorstenharfeEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // An empty result means there is no failure to show. Where on the window the files landed
    // plays no part.
    if (auto failure = tuningFiles::loadAll (processorRef, files))
        tuningFiles::showFailure (*failure);
}

// Left empty because content paints the background over its whole area.
void BorstenharfeEditor::paint (juce::Graphics&) {}

// Positions are in design units and stay the same at every window size. The scale comes from the
// width alone, which relies on the fixed aspect ratio: a 1470 x 1020 window gives 1.5 both ways.
void BorstenharfeEditor::resized()
{
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));

    // Lies over the badge and the names that the panel paints, making them clickable.
    websiteLink.setBounds (18, 8, 330, 92);
    sourceCaption.setBounds (512, 10, 60, 28);
    sourceButtons[0].setBounds (578, 10, 192, 28);
    sourceButtons[1].setBounds (770, 10, 192, 28);
    callCaption.setBounds (512, 42, 60, 28);

    // Four buttons of 96 span 578 to 962, the same as the two source buttons of 192 above them.
    for (int k = 0; k < (int) callButtons.size(); ++k)
        callButtons[(size_t) k].setBounds (578 + 96 * k, 42, 96, 28);

    creditsLabel.setBounds (362, 78, 600, 20);
    stall.setBounds (16, 110, 948, 226);

    // Each knob has a column 105 wide. The slider is 85 wide and inset by 10 on both sides, so it
    // sits centred under its label.
    for (int k = 0; k < (int) knobs.size(); ++k)
    {
        knobs[(size_t) k].label.setBounds (16 + 105 * k, 344, 105, 18);
        knobs[(size_t) k].slider.setBounds (26 + 105 * k, 362, 85, 106);
    }

    keyboard.setBounds (16, 480, 948, 186);
    // The 43 white keys from C1 to C7 fill the keyboard's width exactly.
    keyboard.setKeyWidth (948.0f / 43.0f);
}

// The processor makes its editor here, so the audio engine itself needs no editor headers.
juce::AudioProcessorEditor* BorstenharfeProcessor::createEditor()
{
    // The caller takes ownership of the new editor.
    return new BorstenharfeEditor (*this);
}
