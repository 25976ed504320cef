/*
 * Checks which parameter values a processor announces to its listeners, depending on the plug-in
 * wrapper it was created for. A processor is built under a chosen wrapper type, a listener notes
 * the last value told for each parameter, and the tests then prepare the processor and load a
 * state that holds only the gain. Under LV2 both steps must announce all values; elsewhere
 * preparing must stay silent and loading must announce just the gain.
 */
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_support;

namespace
{
// What a plug-in wrapper hears: the last value told for each parameter index.
struct WrapperEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { told[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::map<int, float> told;
};

std::unique_ptr<BorstenharfeProcessor> processorFor (juce::AudioProcessor::WrapperType wrapper)
{
    // The base class reads this while it is constructed, so it is set just before and put back
    // afterwards, or later processors would inherit the wrapper type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<BorstenharfeProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Compares normalised values, as the listener receives them, with the parameters' present ones.
void expectEveryValueTold (BorstenharfeProcessor& processor, const WrapperEar& ear)
{
    EXPECT_EQ (ear.told.size(), 11u);
    for (auto* parameter : processor.getParameters())
    {
        const auto it = ear.told.find (parameter->getParameterIndex());
        ASSERT_NE (it, ear.told.end()) << parameter->getName (64);
        EXPECT_EQ (it->second, parameter->getValue()) << parameter->getName (64);
    }
}
} // namespace

// JUCE's LV2 wrapper sends a value to the host only when it hears of it.
TEST (HostValueAnnouncement, UnderLv2EveryValueIsToldWhenPreparedAndAfterEachLoadedState)
{
    auto processor = processorFor (juce::AudioProcessor::wrapperType_LV2);
    // Set before the listener is added, so this change is not heard directly and must come from
    // the announcement.
    setValue (*processor, "stall", 0.5f);
    WrapperEar ear;
    processor->addListener (&ear);

    processor->prepareToPlay (48000.0, 512);
    expectEveryValueTold (*processor, ear);

    // Forgets the first round, so that old entries cannot satisfy the second check.
    ear.told.clear();
    const auto onlyGain = stateBlobFromXml ("<BORSTENHARFE><PARAM id=\"gain\" value=\"-6\"/></BORSTENHARFE>");
    processor->setStateInformation (onlyGain.getData(), (int) onlyGain.getSize());
    EXPECT_FLOAT_EQ (rawValue (*processor, "gain"), -6.0f);
    expectEveryValueTold (*processor, ear);

    processor->removeListener (&ear);
}

// A VST3 host or the standalone asks for values itself; an unasked announcement would look like an
// edit to them, so they hear only real changes.
TEST (HostValueAnnouncement, OtherWrappersHearOnlyRealChanges)
{
    for (auto wrapper : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3,
                          juce::AudioProcessor::wrapperType_Standalone })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (wrapper));
        auto processor = processorFor (wrapper);
        WrapperEar ear;
        processor->addListener (&ear);

        processor->prepareToPlay (48000.0, 512);
        EXPECT_TRUE (ear.told.empty());

        const auto onlyGain = stateBlobFromXml ("<BORSTENHARFE><PARAM id=\"gain\" value=\"-6\"/></BORSTENHARFE>");
        processor->setStateInformation (onlyGain.getData(), (int) onlyGain.getSize());
        ASSERT_EQ (ear.told.size(), 1u);
        EXPECT_EQ (ear.told.begin()->first, parameter (*processor, "gain").getParameterIndex());

        // The ear is destroyed before the processor, so it has to be removed first.
        processor->removeListener (&ear);
    }
}
