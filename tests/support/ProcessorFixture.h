#pragma once

#include "engine/BorstenharfeProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string_view>

namespace testing_support
{

inline juce::RangedAudioParameter& parameter (BorstenharfeProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameterState.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *p;
}

// Sets a parameter in its own unit, as the host would (through the normalised value).
inline void setValue (BorstenharfeProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline float rawValue (BorstenharfeProcessor& processor, const juce::String& id)
{
    return processor.parameterState.getRawParameterValue (id)->load();
}

inline juce::MemoryBlock saveState (BorstenharfeProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Wraps XML text in the host state envelope: magic, length, text, zero byte.
inline juce::MemoryBlock stateBlobFromXml (const juce::String& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), block);
    return block;
}

// Wraps XML text in the envelope byte for byte, without parsing it first: for text that JUCE's parser
// would rewrite or must never see.
inline juce::MemoryBlock stateBlobFromText (std::string_view text)
{
    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt (static_cast<int> (text.size() + 1));
        out.write (text.data(), text.size());
        out.writeByte (0);
    }
    return block;
}

inline void renderBlock (BorstenharfeProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

} // namespace testing_support
