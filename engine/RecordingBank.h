#pragma once

#include "voices/exact/VoiceData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>

namespace pig
{

// Decodes one embedded recording into a mono buffer normalised to a peak of 0.9. Returns the
// recording's sample rate, or 0 when no registered format accepts the bytes (buffer untouched).
double decodeRecording (juce::AudioFormatManager& formats, const void* data, size_t size, juce::AudioBuffer<float>& destination);

// Decodes both recordings and, only if both decode, points the three loop regions at them.
void loadRecordingBank (const void* gruntData, size_t gruntSize,
                        const void* squealData, size_t squealSize,
                        juce::AudioBuffer<float>& gruntBuffer,
                        juce::AudioBuffer<float>& squealBuffer,
                        SharedControls& shared);

} // namespace pig
