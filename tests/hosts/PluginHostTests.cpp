// Loads the built plug-in formats through JUCE's hosting code and checks what a host sees: name,
// parameters and their texts, sound from a note, state through the host interface, the editor.
#include "app/FactorySounds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
const char* const lv2Uri = "https://velmorasoft.example/plugins/borstenharfe";

struct HostedFormat
{
    const char* formatName;  // as juce::AudioPluginFormat::getName() reports it
    const char* environment; // variable holding the built artefact's path
};

const HostedFormat formats[] = { { "VST3", "BORSTENHARFE_VST3" }, { "LV2", "BORSTENHARFE_LV2" } };

// Names, default value texts and one moved value with its text, in layout order. A VST3 host asks
// the plug-in for its texts; an LV2 host has only the Turtle, so it shows the choices' labels and
// plain numbers in the ports' units (a percentage as 0..100).
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
    const char* lv2DefaultText;
    float movedTo; // normalised
    const char* movedText;
};

const ExpectedParameter expectedParameters[] = {
    { "Ruf", "Nach Alter", "Nach Alter", 1.0f, "Quieken" },
    { "Klang", "Synthese", "Synthese", 1.0f, "Echte Schweine" },
    { "Tonsch\xc3\xa4rfe", "70 %", "70", 0.25f, "25 %" },
    { "Stachel", "60 %", "60", 0.0f, "0 %" },
    { "Alter", "Sau", "0", 1.0f, "Eber" },
    { "Rauheit", "35 %", "35", 1.0f, "100 %" },
    { "Schnauze", "50 %", "50", 0.1f, "10 %" },
    { "Atem", "0 %", "0", 0.5f, "50 %" },
    { "Ausklang", "180 ms", "0.18", 1.0f, "2.00 s" },
    { "Stall", "18 %", "18", 0.0f, "0 %" },
    { "Lautst\xc3\xa4rke", "0.0 dB", "0", 0.0f, "-24.0 dB" },
};

// The state's ID and range of each parameter, in layout order: what turns a state file's values
// into the normalised values a host reads.
struct StateParameter
{
    const char* id;
    float start, end;
    float centre; // of a skewed range; 0 for a linear one
};

const StateParameter stateParameters[] = {
    { "call", 0.0f, 3.0f, 0.0f },    { "source", 0.0f, 1.0f, 0.0f }, { "tune", 0.0f, 1.0f, 0.0f },
    { "spike", 0.0f, 1.0f, 0.0f },   { "age", -1.0f, 1.0f, 0.0f },   { "rough", 0.0f, 1.0f, 0.0f },
    { "snout", 0.0f, 1.0f, 0.0f },   { "breath", 0.0f, 1.0f, 0.0f }, { "release", 0.01f, 2.0f, 0.25f },
    { "stall", 0.0f, 1.0f, 0.0f },   { "gain", -24.0f, 6.0f, 0.0f },
};

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Finds the built plug-in of a format as a host's scan does.
bool findPlugin (const HostedFormat& hosted, juce::AudioPluginFormatManager& formatManager, juce::AudioPluginFormat*& format,
                 juce::PluginDescription& description)
{
    formatManager.addDefaultFormats();
    for (auto* f : formatManager.getFormats())
        if (f->getName() == hosted.formatName)
            format = f;
    if (format == nullptr)
    {
        ADD_FAILURE() << "JUCE was built without " << hosted.formatName << " hosting";
        return false;
    }

    // JUCE's File resolves the ".." of the VST3 path (bundle above Contents/<arch>-linux).
    auto identifier = juce::File (juce::String (juce::CharPointer_UTF8 (std::getenv (hosted.environment)))).getFullPathName();
    if (format->getName() == "LV2")
    {
        // LV2 plug-ins are found by URI once their bundle's folder has been searched.
        format->searchPathsForPlugins (juce::FileSearchPath (juce::File (identifier).getParentDirectory().getFullPathName()), false, false);
        identifier = lv2Uri;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, identifier);
    if (found.size() != 1)
    {
        ADD_FAILURE() << found.size() << " plug-ins found for " << identifier;
        return false;
    }
    description = *found[0];
    return true;
}

class HostedPlugin : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        if (std::getenv (GetParam().environment) == nullptr)
            GTEST_SKIP() << GetParam().environment << " is not set (run through CTest)";
        ASSERT_TRUE (findPlugin (GetParam(), formatManager, format, description));
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

public:
    // The instrument's own parameters in layout order, found by name (a VST3 host adds a bypass
    // parameter of its own); null where a name is missing.
    static juce::Array<juce::AudioProcessorParameter*> ownParametersOf (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> own;
        for (const auto& expected : expectedParameters)
        {
            juce::AudioProcessorParameter* match = nullptr;
            for (auto* p : instance.getParameters())
                if (p->getName (64) == utf8 (expected.name))
                    match = p;
            own.add (match);
        }
        return own;
    }

protected:
    static juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& instance) { return ownParametersOf (instance); }

    static int countOwnParameters (juce::AudioPluginInstance& instance)
    {
        int count = 0;
        // JUCE's VST3 wrapper adds a bypass parameter and, to carry MIDI controllers, 16 x 130
        // hidden "MIDI CC" parameters.
        for (auto* p : instance.getParameters())
        {
            const auto name = p->getName (64);
            count += name.equalsIgnoreCase ("Bypass") || name.startsWith ("MIDI CC ") ? 0 : 1;
        }
        return count;
    }

    bool isLv2() const { return format->getName() == "LV2"; }

    static float peakAfterNote (juce::AudioPluginInstance& instance)
    {
        instance.setPlayConfigDetails (0, 2, 48000.0, 512);
        instance.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0);
            buffer.clear();
            instance.processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                peak = std::max (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));
        }
        instance.releaseResources();
        return peak;
    }

    juce::AudioPluginFormatManager formatManager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
};
} // namespace

TEST_P (HostedPlugin, ShowsItsNameAndElevenParametersWithTheirTexts)
{
    EXPECT_EQ (description.name, "Borstenharfe");
    EXPECT_TRUE (description.isInstrument);

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Borstenharfe");

    EXPECT_EQ (countOwnParameters (*instance), 11);
    const auto parameters = ownParameters (*instance);
    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = parameters[i];
        ASSERT_NE (p, nullptr) << "no parameter named " << expected.name;
        if (isLv2())
        {
            const auto text = p->getCurrentValueAsText();
            const auto wanted = utf8 (expected.lv2DefaultText);
            if (wanted.containsOnly ("-.0123456789"))
                EXPECT_NEAR (text.getFloatValue(), wanted.getFloatValue(), 1.0e-4f) << expected.name << ": " << text;
            else
                EXPECT_EQ (text, wanted) << expected.name;
        }
        else
        {
            EXPECT_EQ (p->getCurrentValueAsText(), utf8 (expected.defaultText)) << expected.name;
            EXPECT_EQ (p->getText (expected.movedTo, 64), utf8 (expected.movedText)) << expected.name;
        }
    }
}

TEST_P (HostedPlugin, PlaysANote)
{
    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    EXPECT_GT (peakAfterNote (*instance), 1.0e-3f);
}

TEST_P (HostedPlugin, StateSavedThroughTheHostRestoresParameters)
{
    auto first = instantiate();
    auto second = instantiate();
    ASSERT_TRUE (first != nullptr && second != nullptr);

    const auto firstParameters = ownParameters (*first);
    ASSERT_FALSE (firstParameters.contains (nullptr));
    for (int i = 0; i < 11; ++i)
        firstParameters[i]->setValueNotifyingHost (expectedParameters[i].movedTo);
    // Let the plug-in see the moves: an LV2 instance takes them in with its next block.
    peakAfterNote (*first);

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);
    second->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    peakAfterNote (*second);

    const auto secondParameters = ownParameters (*second);
    ASSERT_FALSE (secondParameters.contains (nullptr));
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR (secondParameters[i]->getValue(), firstParameters[i]->getValue(), 1.0e-3f) << expectedParameters[i].name;
}

TEST_P (HostedPlugin, OpensAndClosesItsEditor)
{
    if (isLv2())
        GTEST_SKIP() << "JUCE 7.0.5's LV2 host keeps Xlib's fatal error handler, and JUCE's window hints fail without a "
                        "window manager; hosts.lv2.EditorInTheHostsWindow opens the LV2's editor as a host with a handler does";

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    EXPECT_GT (editor->getHeight(), 0);

    // Creating the host-side view makes the plug-in build its own editor. It is not put on the
    // desktop: on a virtual display without a window manager JUCE 7.0.5's own top-level windows
    // end the process with an X BadAtom error before any plug-in code runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

// The factory sounds as the bundle's presets, read by name from the list they are built from.
juce::StringArray factorySoundNames()
{
    juce::StringArray names;
    const auto list = juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("resources/werksklaenge/werksklaenge.tsv");
    for (const auto& line : juce::StringArray::fromLines (list.loadFileAsString()))
        if (line.isNotEmpty() && ! line.startsWithChar ('#'))
            names.add (line.upToFirstOccurrenceOf ("\t", false, false));
    return names;
}

int programNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        if (instance.getProgramName (i) == name)
            return i;
    return -1;
}

TEST_P (HostedPlugin, Lv2ListsTheFactorySoundsAsPresetsAndAppliesThem)
{
    if (! isLv2())
        GTEST_SKIP() << "factory sounds are LV2 presets only";

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);

    const auto names = factorySoundNames();
    ASSERT_EQ (names.size(), 12);
    ASSERT_EQ (instance->getNumPrograms(), names.size()) << "JUCE's empty program preset is still listed?";
    for (const auto& name : names)
        EXPECT_GE (programNamed (*instance, name), 0) << name;

    // "Alter Eber": an old boar's grunt with a 350 ms release.
    instance->setCurrentProgram (programNamed (*instance, "Alter Eber"));
    EXPECT_GT (peakAfterNote (*instance), 1.0e-3f);

    const auto parameters = ownParameters (*instance);
    ASSERT_FALSE (parameters.contains (nullptr));
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "Grunzen");
    EXPECT_EQ (parameters[1]->getCurrentValueAsText(), "Synthese");
    EXPECT_NEAR (parameters[4]->getCurrentValueAsText().getFloatValue(), 1.0f, 1.0e-4f);   // Alter
    EXPECT_NEAR (parameters[8]->getCurrentValueAsText().getFloatValue(), 0.35f, 1.0e-3f);  // Ausklang

    instance->setCurrentProgram (programNamed (*instance, juce::CharPointer_UTF8 ("Fernes Geh\xc3\xb6" "ft")));
    peakAfterNote (*instance);
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "Nach Alter");
    EXPECT_NEAR (parameters[9]->getCurrentValueAsText().getFloatValue(), 100.0f, 1.0e-3f); // Stall, in percent
}

// A choice is a list with each label at its index.
TEST_P (HostedPlugin, Lv2ChoicesAreListsWithEachLabelAtItsIndex)
{
    if (! isLv2())
        GTEST_SKIP() << "a VST3 host asks the plug-in for its texts";

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    const auto parameters = ownParameters (*instance);
    ASSERT_FALSE (parameters.contains (nullptr));

    struct Choice
    {
        int parameter;
        juce::StringArray labels;
    };
    const Choice choices[] { { 0, { "Nach Alter", "Grunzen", "Oink", "Quieken" } }, { 1, { "Synthese", "Echte Schweine" } } };
    for (const auto& choice : choices)
    {
        auto* p = parameters[choice.parameter];
        SCOPED_TRACE (p->getName (64));
        EXPECT_TRUE (p->isDiscrete());
        EXPECT_EQ (p->getNumSteps(), choice.labels.size());
        EXPECT_EQ (p->getAllValueStrings(), choice.labels);
        const int last = choice.labels.size() - 1;
        for (int index = 0; index <= last; ++index)
            EXPECT_EQ (p->getText ((float) index / (float) last, 64), choice.labels[index]) << "index " << index;
    }
}

// A state blob's values as normalised parameter values, in layout order.
std::vector<float> normalisedValuesOf (const juce::MemoryBlock& state)
{
    std::vector<float> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return values;

    for (const auto& parameter : stateParameters)
    {
        juce::NormalisableRange<float> range (parameter.start, parameter.end);
        if (parameter.centre > 0.0f)
            range.setSkewForCentre (parameter.centre);
        const auto* element = xml->getChildByAttribute ("id", parameter.id);
        values.push_back (element == nullptr ? -1.0f : range.convertTo0to1 ((float) element->getDoubleAttribute ("value")));
    }
    return values;
}

// Loads a .vstpreset file's component state into a hosted VST3, through the hosting extension both
// JUCE 7 and 8 offer.
bool loadVst3Preset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& preset)
{
    struct Loader : juce::ExtensionsVisitor
    {
        explicit Loader (const juce::MemoryBlock& p) : preset (p) {}
        void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (preset); }
        const juce::MemoryBlock& preset;
        bool loaded = false;
    } loader { preset };

    instance.getExtensions (loader);
    return loader.loaded;
}

// VST3 hosts list the .vstpreset files in their preset folders and load one by handing its
// component state to the plug-in.
TEST_P (HostedPlugin, Vst3LoadsEachFactoryPresetFileWithTheValuesOfItsState)
{
    if (isLv2())
        GTEST_SKIP() << "LV2 hosts take the bundle's presets";
    const auto* folder = std::getenv ("BORSTENHARFE_VST3_PRESETS");
    if (folder == nullptr)
        GTEST_SKIP() << "BORSTENHARFE_VST3_PRESETS is not set (run through CTest)";

    const juce::File presets { juce::String (juce::CharPointer_UTF8 (folder)) };
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), 12);

    auto instance = instantiate();
    ASSERT_NE (instance, nullptr);
    const auto parameters = ownParameters (*instance);
    ASSERT_FALSE (parameters.contains (nullptr));

    ASSERT_EQ (factorySounds::all().size(), 12u);
    for (const auto& sound : factorySounds::all())
    {
        SCOPED_TRACE (sound.name);
        juce::MemoryBlock preset;
        ASSERT_TRUE (presets.getChildFile (sound.name + ".vstpreset").loadFileAsData (preset));
        ASSERT_TRUE (loadVst3Preset (*instance, preset));

        const auto expected = normalisedValuesOf (sound.state);
        ASSERT_EQ (expected.size(), 11u);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (parameters[(int) i]->getValue(), expected[i], 1.0e-4f) << stateParameters[i].id;
    }

    // A preset sounds as its state does: "Alter Eber" grunts at once.
    juce::MemoryBlock eber;
    ASSERT_TRUE (presets.getChildFile ("Alter Eber.vstpreset").loadFileAsData (eber));
    ASSERT_TRUE (loadVst3Preset (*instance, eber));
    EXPECT_EQ (parameters[0]->getCurrentValueAsText(), "Grunzen");
    EXPECT_GT (peakAfterNote (*instance), 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<HostedFormat>& info) { return std::string (info.param.formatName); });

namespace
{
// A hosted plug-in of one format, with its parameters found by name.
struct Loaded
{
    explicit Loaded (const HostedFormat& hosted)
    {
        if (std::getenv (hosted.environment) != nullptr && findPlugin (hosted, formatManager, format, description))
        {
            juce::String error;
            instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        }
    }

    // The parameter at the layout's index set to a value in the parameter's own unit, as the format's
    // host normalises it: a VST3 host by the plug-in's own range, an LV2 host linearly over the port's.
    void set (int index, float value)
    {
        const auto& p = stateParameters[index];
        juce::NormalisableRange<float> range (p.start, p.end);
        if (p.centre > 0.0f)
            range.setSkewForCentre (p.centre);
        float normalised = range.convertTo0to1 (value);
        if (format->getName() == "LV2")
        {
            const float scale = juce::String (expectedParameters[index].defaultText).endsWith ("%") ? 100.0f : 1.0f;
            normalised = (value * scale - p.start * scale) / ((p.end - p.start) * scale);
        }
        ownParameters[index]->setValueNotifyingHost (normalised);
    }

    juce::AudioPluginFormatManager formatManager;
    juce::AudioPluginFormat* format = nullptr;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::Array<juce::AudioProcessorParameter*> ownParameters;
};
} // namespace

// The same notes and values through JUCE's hosting of each format, at several rates and block sizes:
// the LV2 plays the VST3's samples, bit for bit.
TEST (HostedFormats, Lv2PlaysBitForBitAsTheVst3)
{
    if (std::getenv ("BORSTENHARFE_VST3") == nullptr || std::getenv ("BORSTENHARFE_LV2") == nullptr)
        GTEST_SKIP() << "BORSTENHARFE_VST3 and BORSTENHARFE_LV2 are not set (run through CTest)";

    // In each parameter's own unit, every one away from its default.
    const float values[] = { 2.0f, 1.0f, 0.25f, 0.9f, -0.6f, 0.8f, 0.1f, 0.5f, 1.2f, 0.4f, -6.0f };
    struct Setting
    {
        double rate;
        int block;
    };
    for (const auto setting : { Setting { 44100.0, 64 }, Setting { 48000.0, 512 }, Setting { 96000.0, 1000 } })
    {
        SCOPED_TRACE (juce::String (setting.rate) + " Hz, blocks of " + juce::String (setting.block));
        Loaded vst3 (formats[0]), lv2 (formats[1]);
        ASSERT_TRUE (vst3.instance != nullptr && lv2.instance != nullptr);

        std::vector<juce::AudioBuffer<float>> played;
        for (auto* loaded : { &vst3, &lv2 })
        {
            auto& instance = *loaded->instance;
            loaded->ownParameters = HostedPlugin::ownParametersOf (instance);
            ASSERT_FALSE (loaded->ownParameters.contains (nullptr));
            instance.setPlayConfigDetails (0, 2, setting.rate, setting.block);
            instance.prepareToPlay (setting.rate, setting.block);
            for (int i = 0; i < 11; ++i)
                loaded->set (i, values[i]);

            const int blocks = static_cast<int> (setting.rate * 0.8) / setting.block;
            juce::AudioBuffer<float> all (2, blocks * setting.block);
            juce::AudioBuffer<float> buffer (2, setting.block);
            for (int block = 0; block < blocks; ++block)
            {
                juce::MidiBuffer midi;
                const int start = block * setting.block;
                for (int note = 0; note < 6; ++note)
                {
                    const int onAt = note * 3001, offAt = onAt + 9000;
                    if (onAt >= start && onAt < start + setting.block)
                        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + 5 * note, (juce::uint8) (70 + 9 * note)), onAt - start);
                    if (offAt >= start && offAt < start + setting.block)
                        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + 5 * note), offAt - start);
                }
                buffer.clear();
                instance.processBlock (buffer, midi);
                for (int c = 0; c < 2; ++c)
                    all.copyFrom (c, start, buffer, c, 0, setting.block);
            }
            instance.releaseResources();
            played.push_back (std::move (all));
        }

        int differing = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < played[0].getNumSamples(); ++i)
                differing += played[0].getSample (c, i) != played[1].getSample (c, i) ? 1 : 0;
        EXPECT_EQ (differing, 0);
        EXPECT_GT (played[0].getMagnitude (0, played[0].getNumSamples()), 1.0e-3f);
    }
}
