/*
 * Turns a finished Plan into sound: the processor is set up from the plan, run block by block, and
 * its output measured and passed on. renderToWavFile gives renderPlan a sink that writes each
 * block to a temporary WAV, and renderPlan calls configureProcessor before the first block.
 * Failure comes back as a false ok: a sink that returns false ends the loop early, and the target
 * is then left untouched.
 */
#include "tools/render/OfflineRenderer.h"

#include "engine/BorstenharfeProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace render
{

bool configureProcessor (const Plan& plan, BorstenharfeProcessor& processor)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (plan.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    if (! processor.setBusesLayout (layout))
        return false;

    processor.setRateAndBufferSizeDetails (plan.sampleRate, plan.blockSize);
    processor.setVoiceEngine (plan.exactVoices ? pig::VoiceEngine::exact : pig::VoiceEngine::fast);

    // The state goes in before the single values, because loading it afterwards would overwrite
    // them.
    if (plan.state)
        processor.setStateInformation (plan.state->getData(), static_cast<int> (plan.state->getSize()));

    // Plan values are in the parameter's own unit, while setValueNotifyingHost expects 0..1, hence
    // the conversion.
    for (const auto& [id, value] : plan.parameterValues)
        if (auto* parameter = processor.parameterState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    // Checked when the plan was made, so neither is refused here.
    if (plan.scale && processor.getTuning().loadScale (plan.scale->bytes, plan.scale->fileName))
        return false;
    // A true result means the mapping was refused, the opposite sense of this method's own return
    // value.
    if (plan.mapping && processor.getTuning().loadMapping (plan.mapping->bytes, plan.mapping->fileName))
        return false;
    if (plan.mpe)
        processor.setMpeLayout (MpeLayout::lowerZone (15));

    processor.prepareToPlay (plan.sampleRate, plan.blockSize);
    return true;
}

RenderResult renderPlan (const Plan& plan, BorstenharfeProcessor& processor, const BlockSink& sink, const Progress& progress)
{
    RenderResult result;
    if (! configureProcessor (plan, processor))
        return result;

    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> buffer (channels, plan.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto next = plan.messages.begin();
    for (juce::int64 position = 0; position < plan.totalSamples; position += plan.blockSize)
    {
        // With 1000 samples in blocks of 512 the lengths are 512 and 488. The block below is a
        // view onto the memory of buffer, so the short one needs no allocation.
        const int length = static_cast<int> (std::min<juce::int64> (plan.blockSize, plan.totalSamples - position));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, length);

        midi.clear();
        // The iterator runs on across blocks and never goes back, so the messages must already be
        // sorted by sample. One at position + length waits for the next block; sample 700 falls in
        // the block from 512, at offset 188.
        for (; next != plan.messages.end() && next->sample < position + length; ++next)
            midi.addEvent (next->message, static_cast<int> (next->sample - position));

        processor.processBlock (block, midi);

        for (int c = 0; c < channels; ++c)
            result.peak = std::max (result.peak, block.getMagnitude (c, 0, length));

        if (sink && ! sink (block))
            return result;

        if (progress)
            progress (static_cast<double> (position + length) / static_cast<double> (plan.totalSamples));
    }

    processor.releaseResources();
    result.ok = true;
    return result;
}

FileResult renderToWavFile (const Plan& plan, BorstenharfeProcessor& processor, const Progress& progress)
{
    FileResult result;
    auto fail = [&result] (std::string error, bool badPath)
    {
        result.error = std::move (error);
        result.badOutputPath = badPath;
        return result;
    };

    const auto target = plan.outputFile.getFullPathName().toStdString();
    // Declared before the stream and the writer, so on an early return it is destroyed after them
    // and deletes its file once that is closed.
    juce::TemporaryFile temporary (plan.outputFile);
    auto stream = temporary.getFile().createOutputStream();
    if (stream == nullptr)
        return fail ("OUT.wav " + target + ": cannot write there", true);

    // createWriterFor takes over the stream only when it succeeds, so the stream variable keeps
    // ownership until the null check has passed.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), plan.sampleRate, static_cast<unsigned int> (plan.channels),
                                                bitsPerSample (plan.format), {}, 0));
    if (writer == nullptr)
        return fail ("OUT.wav " + target + ": cannot make a WAV writer for this format", true);
    stream.release(); // the writer owns it now

    const auto rendered = renderPlan (plan, processor,
                                      [&writer] (const juce::AudioBuffer<float>& block)
                                      { return writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()); },
                                      progress);
    if (! rendered.ok)
        return fail ("writing " + target + " failed", false);

    writer.reset(); // finishes the header and closes the file
    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("OUT.wav " + target + ": cannot replace it", true);

    result.ok = true;
    result.peak = rendered.peak;
    return result;
}

} // namespace render
