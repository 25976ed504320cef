/*
 * Follows the pig recordings from the bytes embedded in the binary to the sound of a note. The
 * embedded resources are compared with their files, then decoded into buffers and described by
 * regions holding a data pointer, length, rate, pitch and loop points. The regions point into the
 * decoded buffers instead of owning samples, so the buffers have to outlive them and stay
 * unchanged in size. If either recording fails to decode, no region is usable.
 */
#include "engine/RecordingBank.h"
#include "support/ProcessorFixture.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

using namespace testing_support;

namespace
{
juce::File resourceFile (const char* name)
{
    return juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("resources").getChildFile (name);
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    return buffer.getMagnitude (0, 0, buffer.getNumSamples());
}
} // namespace

TEST (Resources, EmbeddedBytesEqualTheFilesWithATerminatingZero)
{
    struct Case
    {
        const char* file;
        const char* data;
        int size;
    };
    const Case cases[] = {
        { "velmorabadge.svg", BinaryData::velmorabadge_svg, BinaryData::velmorabadge_svgSize },
        { "piggrunt.ogg", BinaryData::piggrunt_ogg, BinaryData::piggrunt_oggSize },
        { "pigletsqueal.flac", BinaryData::pigletsqueal_flac, BinaryData::pigletsqueal_flacSize },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (resourceFile (c.file).loadFileAsData (onDisk));
        // The sizes have to agree before memcmp runs, or it could read past the shorter block.
        ASSERT_EQ (static_cast<size_t> (c.size), onDisk.getSize());
        EXPECT_EQ (std::memcmp (c.data, onDisk.getData(), onDisk.getSize()), 0);
        // The zero sits one past the stated size, so it belongs to the array but is not counted as
        // content.
        EXPECT_EQ (c.data[c.size], 0);
    }
}

TEST (Resources, BadgeParsesIntoItsViewBox)
{
    const auto xml = juce::parseXML (juce::String::fromUTF8 (BinaryData::velmorabadge_svg, BinaryData::velmorabadge_svgSize));
    ASSERT_NE (xml, nullptr);
    const auto badge = juce::Drawable::createFromSVG (*xml);
    ASSERT_NE (badge, nullptr);
    const auto bounds = badge->getDrawableBounds();
    EXPECT_FALSE (bounds.isEmpty());
    // The drawing has to lie wholly within a 120 by 120 square at the origin; the empty check
    // before it rules out a badge that parsed to nothing.
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 120.0f, 120.0f).contains (bounds)) << bounds.toString();
}

TEST (RecordingBank, DecodesBothRecordingsNormalisedToPointNine)
{
    BorstenharfeProcessor processor;
    const auto& grunt = processor.getGruntBuffer();
    const auto& squeal = processor.getSquealBuffer();
    const auto& shared = processor.getSharedControls();

    EXPECT_EQ (grunt.getNumChannels(), 1);
    EXPECT_EQ (grunt.getNumSamples(), 12755);
    EXPECT_EQ (squeal.getNumSamples(), 18309);
    EXPECT_NEAR (peakOf (grunt), 0.9f, 1e-6f);
    EXPECT_NEAR (peakOf (squeal), 0.9f, 1e-6f);

    // Each recording keeps its own rate and is not resampled on loading: the grunt's 12755 samples
    // last about 0.27 s, the squeal's 18309 about 1.66 s.
    EXPECT_EQ (shared.grunt.sampleRate, 48000.0f);
    EXPECT_EQ (shared.squeal.sampleRate, 11025.0f);
    // Equal pointers show that the region refers to the processor's own buffer and not to a copy.
    EXPECT_EQ (shared.grunt.data, grunt.getReadPointer (0));
    EXPECT_EQ (shared.squeal.data, squeal.getReadPointer (0));
    EXPECT_EQ (shared.squeal.length, 18309);

    // The oink loops a later, tighter part of the same grunt.
    EXPECT_EQ (shared.oink.data, shared.grunt.data);
    EXPECT_EQ (shared.oink.length, shared.grunt.length);
    EXPECT_EQ (shared.oink.sampleRate, shared.grunt.sampleRate);
    EXPECT_GT (shared.oink.loopStart, shared.grunt.loopStart);
    EXPECT_EQ (shared.oink.loopEnd, shared.grunt.loopEnd);

    EXPECT_EQ (shared.grunt.baseFrequency, 105.0f);
    EXPECT_EQ (shared.squeal.baseFrequency, 1980.0f);
    // Loop points are in seconds, so they are multiplied by the rate to compare with a sample
    // count. The squeal's loop has to end before about 1.66 s, or playback would read past the
    // buffer.
    EXPECT_LT (shared.squeal.loopEnd * shared.squeal.sampleRate, 18309.0f);
}

TEST (RecordingBank, ADamagedRecordingLeavesEveryRegionEmpty)
{
    // A squeal that no format accepts: the FLAC with its header overwritten.
    juce::MemoryBlock damaged (BinaryData::pigletsqueal_flac, static_cast<size_t> (BinaryData::pigletsqueal_flacSize));
    // 64 bytes cover the FLAC marker and the whole stream information block behind it, so nothing
    // is left for a decoder to recognise. The damage is done to a copy, as the embedded bytes are
    // constant.
    std::memset (damaged.getData(), 0x55, 64);

    juce::AudioBuffer<float> grunt, squeal;
    pig::SharedControls shared;
    pig::loadRecordingBank (BinaryData::piggrunt_ogg, static_cast<size_t> (BinaryData::piggrunt_oggSize),
                            damaged.getData(), damaged.getSize(), grunt, squeal, shared);

    EXPECT_GT (grunt.getNumSamples(), 0); // the grunt itself decoded...
    EXPECT_FALSE (shared.grunt.isUsable()); // ...but the bank only plays when both do
    EXPECT_FALSE (shared.oink.isUsable());
    EXPECT_FALSE (shared.squeal.isUsable());

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // An odd size of five samples makes any resizing by a failed decode visible. Failure is
    // reported as a rate of 0.0, also for no data at all.
    juce::AudioBuffer<float> untouched (1, 5);
    untouched.clear();
    EXPECT_EQ (pig::decodeRecording (formats, damaged.getData(), damaged.getSize(), untouched), 0.0);
    EXPECT_EQ (untouched.getNumSamples(), 5);
    EXPECT_EQ (pig::decodeRecording (formats, nullptr, 0, untouched), 0.0);
}

TEST (RecordingBank, RecordedSourcePlaysTheRecordedVoice)
{
    BorstenharfeProcessor processor;
    setValue (processor, "source", 1.0f);
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlock (buffer, midi);

    float peak = 0.0f;
    // Twenty blocks are 10240 samples, about 213 ms, which gives the note time to rise; the peak
    // is taken over all of them.
    for (int block = 0; block < 20; ++block)
    {
        processor.processBlock (buffer, midi);
        peak = std::max (peak, buffer.getMagnitude (0, 0, 512));
    }
    EXPECT_GT (peak, 0.01f);
}
