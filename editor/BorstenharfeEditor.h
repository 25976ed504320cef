#pragma once

#include "editor/CachedLayer.h"
#include "editor/KeyboardFocusKeeper.h"
#include "editor/PigStall.h"
#include "editor/VelmoraLookAndFeel.h"
#include "engine/BorstenharfeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string_view>

// The instrument's window content: one 980 x 680 panel scaled uniformly to the window. A Scala
// scale or keyboard mapping dropped anywhere onto it tunes the instrument.
class BorstenharfeEditor : public juce::AudioProcessorEditor,
                           public juce::FileDragAndDropTarget
{
public:
    static constexpr int designWidth = 980;
    static constexpr int designHeight = 680;

    // The panel behind every control: background, badge, maker and product names, tagline.
    class Content : public juce::Component
    {
    public:
        Content();
        ~Content() override;

        void paint (juce::Graphics&) override;

        // Paints shape by shape instead of copying the picture painted once per size and scale.
        void setUsesCachedPicture (bool shouldUse) noexcept { usesCachedPicture = shouldUse; }

    private:
        void paintDirectly (juce::Graphics&);

        std::unique_ptr<juce::Drawable> badge;
        bool usesCachedPicture = true;
        CachedLayer picture;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    // The attachment comes last so that it is destroyed before the slider it drives.
    struct Knob
    {
        juce::Slider slider;
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    explicit BorstenharfeEditor (BorstenharfeProcessor& p);
    ~BorstenharfeEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // Paints the panel and the stall shape by shape, without their cached pictures: the picture
    // those are held to.
    void setUsesCachedPictures (bool shouldUse) noexcept
    {
        content.setUsesCachedPicture (shouldUse);
        stall.setUsesCachedPictures (shouldUse);
    }

    // Views for tests.
    Content& getContent() noexcept { return content; }
    PigStall& getStall() noexcept { return stall; }
    std::array<Knob, 9>& getKnobs() noexcept { return knobs; } // left to right
    Knob* findKnob (std::string_view parameterID) noexcept;     // null when no knob drives it
    juce::TextButton& getCallButton (size_t index) noexcept { return callButtons[index]; }
    juce::TextButton& getSourceButton (size_t index) noexcept { return sourceButtons[index]; }
    const juce::Label& getCreditsLabel() const noexcept { return creditsLabel; }
    const juce::MidiKeyboardComponent& getKeyboard() const noexcept { return keyboard; }
    juce::MidiKeyboardComponent& getKeyboard() noexcept { return keyboard; }
    juce::HyperlinkButton& getWebsiteLink() noexcept { return websiteLink; }

private:
    void addWebsiteLink();
    void addCallButtons();
    void addKnobs();
    void addSourceSwitch();
    void addKeyboard();
    void keepTheKeysOnTheKeyboard();
    void addKnob (Knob& knob, const juce::String& parameterID, const juce::String& caption, const juce::String& tooltip);
    void showCall (float value);
    void showSource (float value);

    BorstenharfeProcessor& processorRef;
    VelmoraLookAndFeel lookAndFeel;
    Content content;
    juce::HyperlinkButton websiteLink;
    PigStall stall;
    juce::MidiKeyboardComponent keyboard;
    juce::Label sourceCaption;
    std::array<juce::TextButton, 2> sourceButtons;
    std::unique_ptr<juce::ParameterAttachment> sourceAttachment;
    juce::Label creditsLabel;
    juce::Label callCaption;
    std::array<juce::TextButton, 4> callButtons;
    std::unique_ptr<juce::ParameterAttachment> callAttachment;
    std::array<Knob, 9> knobs;
    // Shows the German tooltips; a plug-in window has no tooltip window of its own. Inside the
    // panel the tips scale with everything else.
    juce::TooltipWindow tooltipWindow { &content };

    KeyboardFocusKeeper keyboardFocusKeeper { *this, content, keyboard };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BorstenharfeEditor)
};
