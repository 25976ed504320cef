#include "editor/BorstenharfeEditor.h"

#include "editor/EditorSettings.h"
#include "editor/TuningFiles.h"

namespace
{
struct KnobSpec
{
    const char* parameterID;
    const char* caption;
    const char* tooltip;
};

const std::array<KnobSpec, 9> knobSpecs { {
    { "spike", "Stachel", "Wie scharf die Taste zusticht: Anschleifen und Attack" },
    { "age", "Alter", u8"Rachengröße: vom Ferkel bis zum Eber" },
    { "rough", "Rauheit", u8"Heiserkeit, Atemgeräusch und Sättigung" },
    { "snout", "Schnauze", "Nasenanteil" },
    { "breath", "Atem", u8"0 % hält den Ton, höher: Rufe in Stößen mit Luftholen" },
    { "tune", u8"Tonschärfe", "Nur echte Schweine: 0 % Originalaufnahme, 100 % voll auf die Note gestimmt" },
    { "release", "Ausklang", u8"Länge des Ausklangs beim Loslassen" },
    { "stall", "Stall", "Raumanteil" },
    { "gain", u8"Lautstärke", "Ausgangspegel" },
} };

struct ButtonSpec
{
    const char* tooltip;
    int connectedEdges;
};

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

constexpr size_t tuneKnob = 5;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

juce::String choiceName (const juce::StringArray& choices, size_t index)
{
    return (int) index < choices.size() ? choices[(int) index] : juce::String();
}
} // namespace

BorstenharfeEditor::BorstenharfeEditor (BorstenharfeProcessor& p)
    : juce::AudioProcessorEditor (p),
      processorRef (p),
      stall (p.keyboardState, p.parameterState.getRawParameterValue ("call"), [&p] (int key) { return p.getTuning().keySounds (key); }),
      keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (content);
    content.addAndMakeVisible (stall);

    const juce::URL website (editor_settings::website);
    websiteLink.setURL (website);
    websiteLink.setTooltip (website.getDomain());
    websiteLink.setTitle ("Velmora Soft Website");
    content.addAndMakeVisible (websiteLink);

    callCaption.setText ("RUF", juce::dontSendNotification);
    callCaption.setJustificationType (juce::Justification::centredRight);
    callCaption.setFont (velmora::font (12.0f, juce::Font::bold).withExtraKerningFactor (0.3f));
    content.addAndMakeVisible (callCaption);

    auto& callParameter = *processorRef.parameterState.getParameter ("call");
    const auto callChoices = callParameter.getAllValueStrings();
    callAttachment = std::make_unique<juce::ParameterAttachment> (callParameter, [this] (float v) { showCall (v); });

    for (size_t k = 0; k < callButtons.size(); ++k)
    {
        auto& button = callButtons[k];
        button.setButtonText (choiceName (callChoices, k));
        button.setTitle (button.getButtonText());
        button.setTooltip (utf8 (callButtonSpecs[k].tooltip));
        button.setClickingTogglesState (false);
        button.setConnectedEdges (callButtonSpecs[k].connectedEdges);
        button.onClick = [this, k] { callAttachment->setValueAsCompleteGesture ((float) k); };
        content.addAndMakeVisible (button);
    }

    callAttachment->sendInitialUpdate();

    for (size_t k = 0; k < knobs.size(); ++k)
        addKnob (knobs[k], knobSpecs[k].parameterID, utf8 (knobSpecs[k].caption), utf8 (knobSpecs[k].tooltip));

    sourceCaption.setText ("KLANG", juce::dontSendNotification);
    sourceCaption.setJustificationType (juce::Justification::centredRight);
    sourceCaption.setFont (velmora::font (12.0f, juce::Font::bold).withExtraKerningFactor (0.3f));
    content.addAndMakeVisible (sourceCaption);

    creditsLabel.setText (utf8 (editor_settings::recordingsCredits), juce::dontSendNotification);
    creditsLabel.setColour (juce::Label::textColourId, juce::Colour (0xffa9bbd6));
    creditsLabel.setJustificationType (juce::Justification::centredRight);
    creditsLabel.setFont (velmora::font (10.5f, juce::Font::plain));
    content.addChildComponent (creditsLabel);

    auto& sourceParameter = *processorRef.parameterState.getParameter ("source");
    const auto sourceChoices = sourceParameter.getAllValueStrings();
    sourceAttachment = std::make_unique<juce::ParameterAttachment> (sourceParameter, [this] (float v) { showSource (v); });

    for (size_t i = 0; i < sourceButtons.size(); ++i)
    {
        auto& button = sourceButtons[i];
        button.setButtonText (choiceName (sourceChoices, i));
        button.setTitle (button.getButtonText());
        button.setConnectedEdges (sourceButtonSpecs[i].connectedEdges);
        button.onClick = [this, i] { sourceAttachment->setValueAsCompleteGesture ((float) i); };
        content.addAndMakeVisible (button);
    }

    for (size_t i = 0; i < sourceButtons.size(); ++i)
        sourceButtons[i].setTooltip (utf8 (sourceButtonSpecs[i].tooltip));

    // Sets the "tune" knob's state, so it must come after the knobs exist.
    sourceAttachment->sendInitialUpdate();

    keyboard.setAvailableRange (24, 96);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setScrollButtonsVisible (false);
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

    // A click on a control leaves the computer keys on the keyboard, so a held key keeps sounding;
    // Tab and screen readers still give every control the focus.
    websiteLink.setMouseClickGrabsKeyboardFocus (false);
    for (auto& button : sourceButtons)
        button.setMouseClickGrabsKeyboardFocus (false);
    for (auto& button : callButtons)
        button.setMouseClickGrabsKeyboardFocus (false);
    for (auto& knob : knobs)
        knob.slider.setMouseClickGrabsKeyboardFocus (false);

    // The tip's rounded corners show the panel behind them.
    tooltipWindow.setOpaque (false);

    content.sendLookAndFeelChange();

    setResizable (true, true);
    setResizeLimits (735, 510, 1960, 1360);
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize (designWidth, designHeight);
}

BorstenharfeEditor::~BorstenharfeEditor()
{
    setLookAndFeel (nullptr);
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

    knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.parameterState, parameterID, slider);
}

void BorstenharfeEditor::showCall (float value)
{
    const auto choice = juce::roundToInt (value);

    for (size_t k = 0; k < callButtons.size(); ++k)
        callButtons[k].setToggleState (choice == (int) k, juce::dontSendNotification);
}

void BorstenharfeEditor::showSource (float value)
{
    const auto recordings = juce::roundToInt (value) == 1;

    sourceButtons[0].setToggleState (! recordings, juce::dontSendNotification);
    sourceButtons[1].setToggleState (recordings, juce::dontSendNotification);
    creditsLabel.setVisible (recordings);

    auto& tune = knobs[tuneKnob];
    tune.slider.setEnabled (recordings);
    tune.slider.setAlpha (recordings ? 1.0f : 0.4f);
    tune.label.setAlpha (recordings ? 1.0f : 0.4f);
}

bool BorstenharfeEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (tuningFiles::isScale (juce::File (path)) || tuningFiles::isMapping (juce::File (path)))
            return true;
    return false;
}

void BorstenharfeEditor::filesDropped (const juce::StringArray& files, int, int)
{
    if (auto failure = tuningFiles::loadAll (processorRef, files))
        tuningFiles::showFailure (*failure);
}

void BorstenharfeEditor::paint (juce::Graphics&) {}

void BorstenharfeEditor::resized()
{
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));

    websiteLink.setBounds (18, 8, 330, 92);
    sourceCaption.setBounds (512, 10, 60, 28);
    sourceButtons[0].setBounds (578, 10, 192, 28);
    sourceButtons[1].setBounds (770, 10, 192, 28);
    callCaption.setBounds (512, 42, 60, 28);

    for (int k = 0; k < (int) callButtons.size(); ++k)
        callButtons[(size_t) k].setBounds (578 + 96 * k, 42, 96, 28);

    creditsLabel.setBounds (362, 78, 600, 20);
    stall.setBounds (16, 110, 948, 226);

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
    return new BorstenharfeEditor (*this);
}
