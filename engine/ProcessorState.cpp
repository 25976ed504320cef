#include "engine/BorstenharfeProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
// Our state is two levels deep. The framework's XML parser recurses once per level, and building
// and saving a value tree costs time in the square of its depth: a 35 kB blob of 5000 nested
// elements already takes seconds, a larger one could exhaust the host thread's stack. Such a blob
// is not a state of this instrument and is refused before it is parsed.
constexpr int deepestAcceptedNesting = 64;

// Deepest element nesting of an XML text; comments, CDATA, processing instructions, the document
// type and quoted attribute values are stepped over.
int deepestNesting (std::string_view text)
{
    size_t i = 0;
    int depth = 0, deepest = 0;
    auto startsWith = [&] (std::string_view s) { return text.substr (i, s.size()) == s; };
    auto skipPast = [&] (std::string_view end)
    {
        const auto found = text.find (end, i);
        i = found == std::string_view::npos ? text.size() : found + end.size();
    };

    while (i < text.size())
    {
        if (text[i] != '<')
        {
            ++i;
        }
        else if (startsWith ("<!--"))
        {
            skipPast ("-->");
        }
        else if (startsWith ("<![CDATA["))
        {
            skipPast ("]]>");
        }
        else if (startsWith ("<?"))
        {
            skipPast ("?>");
        }
        else if (startsWith ("<!"))
        {
            for (int brackets = 0; i < text.size(); ++i)
            {
                const char c = text[i];
                brackets += c == '[' ? 1 : c == ']' ? -1 : 0;
                if (c == '>' && brackets <= 0)
                    break;
            }
        }
        else if (startsWith ("</"))
        {
            --depth;
            skipPast (">");
        }
        else
        {
            char quote = 0;
            bool selfClosing = false;
            for (++i; i < text.size(); ++i)
            {
                const char c = text[i];
                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                {
                    selfClosing = text[i - 1] == '/';
                    ++i;
                    break;
                }
            }
            if (! selfClosing)
                deepest = std::max (deepest, ++depth);
        }
    }
    return deepest;
}

// The XML text inside the framework's state envelope, as getXmlFromBinary will read it.
std::string_view envelopeText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declared <= 0)
        return {};

    const std::string_view text (bytes + 8, static_cast<size_t> (std::min (declared, sizeInBytes - 8)));
    return text.substr (0, text.find ('\0'));
}

// The framework parses "nan" in a loaded value into a NaN parameter, casts a number beyond float
// range with undefined behaviour, and keeps the loaded text even where the parameter snapped it to
// another value, so the next save would say something the parameter is not. Each named value is
// therefore turned into the value the parameter will really take: NaN counts as no value (the
// default), anything else is limited to the range and snapped to its grid.
void makeValuesLegal (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : state)
    {
        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());
        if (parameter == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const double loaded = child.getProperty (valueProperty);
        const auto& range = parameter->getNormalisableRange();
        const float value = std::isnan (loaded) ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                : static_cast<float> (juce::jlimit<double> (range.start, range.end, loaded));
        child.setProperty (valueProperty, parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), nullptr);
    }
}

// JUCE 7 appends a bare "PARAM" child for every parameter the loaded tree does not name and then
// reads that child's missing value as the default. Naming them beforehand with their current
// values keeps them as they are, and the saved state says what they are.
void keepUnnamedParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    juce::StringArray unnamed;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! state.getChildWithProperty (idProperty, ranged->paramID).isValid())
                unnamed.add (ranged->paramID);
    unnamed.sort (false);

    for (const auto& id : unnamed)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, id, nullptr);
        child.setProperty (valueProperty, parameters.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
    }
}
} // namespace

void BorstenharfeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = parameterState.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void BorstenharfeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // JUCE's XML parser steps over invalid UTF-8 lead bytes as if they began longer sequences and
    // then reads past the end of its text: such a blob is refused before it is parsed.
    const auto text = envelopeText (data, sizeInBytes);
    if (! juce::CharPointer_UTF8::isValidString (text.data(), static_cast<int> (text.size())))
        return;

    if (deepestNesting (text) > deepestAcceptedNesting)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameterState.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    makeValuesLegal (state, parameterState);
    keepUnnamedParameters (state, parameterState);
    parameterState.replaceState (state);
}
