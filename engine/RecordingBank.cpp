/*
 * Turns two encoded recordings held in memory into mono sample buffers, then describes stretches
 * of those buffers as loop regions for the voices. The regions refer to the buffers' samples
 * without owning them, so the caller must keep both buffers alive and unresized while the regions
 * are in use.
 */
#include "engine/RecordingBank.h"

namespace pig
{

double decodeRecording (juce::AudioFormatManager& formats, const void* data, size_t size, juce::AudioBuffer<float>& destination)
{
    if (data == nullptr || size == 0)
        return 0.0;

    // The stream reads the caller's bytes in place, without a copy. They need to last only for
    // this call, since the reader that owns the stream ends with it.
    auto stream = std::make_unique<juce::MemoryInputStream> (data, size, false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return 0.0;

    const auto length = static_cast<int> (reader->lengthInSamples);
    destination.setSize (1, juce::jmax (0, length));
    // Takes the left channel only, so a stereo file is not mixed down.
    reader->read (&destination, 0, destination.getNumSamples(), 0, true, false);

    // A silent or empty recording has peak 0 and skips the division. A peak of 0.45 gives a gain
    // of 2.
    const float peak = destination.getMagnitude (0, 0, destination.getNumSamples());
    if (peak > 0.0f)
        destination.applyGain (0.9f / peak);

    return reader->sampleRate;
}

namespace
{
SampleRegion regionOf (const juce::AudioBuffer<float>& buffer, double sampleRate, float baseFrequency, float loopStart, float loopEnd)
{
    SampleRegion region;
    region.data = buffer.getReadPointer (0);
    region.length = buffer.getNumSamples();
    region.sampleRate = static_cast<float> (sampleRate);
    region.baseFrequency = baseFrequency;
    region.loopStart = loopStart;
    region.loopEnd = loopEnd;
    return region;
}
} // namespace

void loadRecordingBank (const void* gruntData, size_t gruntSize,
                        const void* squealData, size_t squealSize,
                        juce::AudioBuffer<float>& gruntBuffer,
                        juce::AudioBuffer<float>& squealBuffer,
                        SharedControls& shared)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const double gruntRate = decodeRecording (formats, gruntData, gruntSize, gruntBuffer);
    const double squealRate = decodeRecording (formats, squealData, squealSize, squealBuffer);

    // If either decode fails, the regions in shared stay as they were, even though the other
    // buffer may already be filled.
    if (! (gruntRate > 0.0 && squealRate > 0.0))
        return;

    // Base pitches and loop points measured on these recordings: the grunt's voiced core is
    // pulsed at about 105 Hz (the oink loops exactly two of its periods), the squeal sits near 1.98 kHz.
    shared.grunt = regionOf (gruntBuffer, gruntRate, 105.0f, 0.0845f, 0.123583f);
    // Shares the grunt's buffer and loop end but starts later: 0.123583 - 0.104563 = 0.01902,
    // about 2 / 105 seconds.
    shared.oink = regionOf (gruntBuffer, gruntRate, 105.0f, 0.104563f, 0.123583f);
    shared.squeal = regionOf (squealBuffer, squealRate, 1980.0f, 0.371156f, 1.268844f);
}

} // namespace pig
