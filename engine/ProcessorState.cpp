#include "engine/BorstenharfeProcessor.h"
#include "engine/MpeStateElement.h"
#include "engine/StateTextScreen.h"

#include <cmath>
#include <string>

namespace
{
// The property a value tree makes of an attribute: a "base64:" before the name marks binary data,
// stored under the name without it wherever the value decodes.
juce::String propertyNameOf (const juce::XmlElement& element, int attribute)
{
    const auto name = element.getAttributeName (attribute);
    juce::MemoryBlock decoded;
    return name.startsWith ("base64:") && decoded.fromBase64Encoding (element.getAttributeValue (attribute)) ? name.substring (7)
                                                                                                              : name;
}

// The XML parser keeps a repeated attribute twice (and "value" beside "base64:value" names one
// property twice); a value tree built from such an element answers with the first while its next
// save writes only the last. The last one is kept, throughout.
void dropRepeatedAttributes (juce::XmlElement& element)
{
    juce::StringArray properties, names, values;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto property = propertyNameOf (element, i);
        if (const int known = properties.indexOf (property); known >= 0)
        {
            names.set (known, element.getAttributeName (i));
            values.set (known, element.getAttributeValue (i));
        }
        else
        {
            properties.add (property);
            names.add (element.getAttributeName (i));
            values.add (element.getAttributeValue (i));
        }
    }

    if (properties.size() != element.getNumAttributes())
    {
        element.removeAllAttributes();
        for (int i = 0; i < names.size(); ++i)
            element.setAttribute (names[i], values[i]);
    }

    for (auto* child : element.getChildIterator())
        dropRepeatedAttributes (*child);
}

const juce::Identifier& idProperty()
{
    static const juce::Identifier id ("id");
    return id;
}

const juce::Identifier& valueProperty()
{
    static const juce::Identifier value ("value");
    return value;
}

bool isParamChild (const juce::ValueTree& child)
{
    static const juce::Identifier paramType ("PARAM");
    return child.hasType (paramType);
}

// JUCE's number reader keeps the exponent in an int, which ten or more significant exponent digits
// overflow (undefined behaviour; where it wraps, a wrong value). Such an exponent means zero or
// infinity, which three nines say as well.
double readNumber (const juce::var& value)
{
    if (! value.isString())
        return value;

    auto text = value.toString().toStdString();
    auto isDigit = [&text] (size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
    for (auto e = text.find_first_of ("eE"); e != std::string::npos; e = text.find_first_of ("eE", e + 1))
    {
        auto first = e + 1;
        if (first < text.size() && (text[first] == '+' || text[first] == '-'))
            ++first;
        while (first < text.size() && text[first] == '0')
            ++first;
        auto end = first;
        while (isDigit (end))
            ++end;
        if (end - first >= 10)
            text.replace (first, end - first, "999");
    }
    return juce::String (text).getDoubleValue();
}

// The framework parses "nan" in a loaded value into a NaN parameter, casts a number beyond float
// range with undefined behaviour, and keeps the loaded text even where the parameter snapped it to
// another value, so the next save would say something the parameter is not. Each named value is
// therefore turned into the value the parameter will really take: NaN counts as no value (the
// default), anything else is limited to the range and snapped to its grid. Of several "PARAM"
// children naming the same parameter the framework obeys the last; the earlier ones would be
// saved again with stale values, so they are dropped.
void makeValuesLegal (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray named;
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        const auto id = child.getProperty (idProperty()).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr || ! isParamChild (child))
            continue;

        if (named.contains (id))
        {
            state.removeChild (i, nullptr);
            continue;
        }
        named.add (id);

        if (! child.hasProperty (valueProperty()))
            continue;

        const double loaded = readNumber (child.getProperty (valueProperty()));
        const auto& range = parameter->getNormalisableRange();
        const float value = std::isnan (loaded) ? parameter->convertFrom0to1 (parameter->getDefaultValue())
                                                : static_cast<float> (juce::jlimit<double> (range.start, range.end, loaded));
        child.setProperty (valueProperty(), parameter->convertFrom0to1 (parameter->convertTo0to1 (value)), nullptr);
    }
}

// JUCE 7 appends a bare "PARAM" child for every parameter the loaded tree does not name and then
// reads that child's missing value as the default. Naming them beforehand with their current
// values keeps them as they are, and the saved state says what they are.
void keepUnnamedParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray named;
    for (const auto& child : state)
        if (isParamChild (child))
            named.add (child.getProperty (idProperty()).toString());

    juce::StringArray unnamed;
    for (auto* p : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! named.contains (ranged->paramID))
                unnamed.add (ranged->paramID);
    unnamed.sort (false);

    for (const auto& id : unnamed)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty(), id, nullptr);
        child.setProperty (valueProperty(), parameters.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
    }
}

// When a state is loaded JUCE 7 ties each parameter to the last child whose "id" names it, whatever
// that child's tag, and from then on writes the parameter's value into that child. Only "PARAM"
// children may set parameters, so while a state is loaded the "id" of every other child is kept
// under a name no XML attribute can have, in its place among the child's attributes, and is given
// back in every saved copy.
const juce::Identifier& setAsideIdProperty()
{
    static const juce::Identifier setAside ("id of a foreign element");
    return setAside;
}

void renameProperty (juce::ValueTree& tree, const juce::Identifier& from, const juce::Identifier& to)
{
    juce::NamedValueSet renamed;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        renamed.set (name == from ? to : name, tree.getProperty (name));
    }

    tree.removeAllProperties (nullptr);
    for (const auto& property : renamed)
        tree.setProperty (property.name, property.value, nullptr);
}

void setForeignIdsAside (juce::ValueTree& state)
{
    for (auto child : state)
        if (! isParamChild (child) && child.hasProperty (idProperty()))
            renameProperty (child, idProperty(), setAsideIdProperty());
}

void giveForeignIdsBack (juce::ValueTree& state)
{
    for (auto child : state)
        if (child.hasProperty (setAsideIdProperty()))
            renameProperty (child, setAsideIdProperty(), idProperty());
}
} // namespace

void BorstenharfeProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameterState.copyState();
    giveForeignIdsBack (state);
    loadedTuning.writeInto (state);
    if (const auto xml = state.createXml())
    {
        if (auto mpe = mpeState::elementFor (getMpeLayout()))
            xml->addChildElement (mpe.release());
        copyXmlToBinary (*xml, destData);
    }
}

const juce::Identifier& BorstenharfeProcessor::stateType()
{
    static const juce::Identifier type ("BORSTENHARFE");
    return type;
}

BorstenharfeProcessor::ScreenedState BorstenharfeProcessor::screenState (const void* data, int sizeInBytes)
{
    // The framework's envelope (copyXmlToBinary): a magic number, the length of the text, the text.
    constexpr juce::uint32 envelopeMagic = 0x21324356;
    if (data == nullptr || sizeInBytes < 4 || juce::ByteOrder::littleEndianInt (data) != envelopeMagic)
        return { nullptr, StateRefusal::notThisInstrument };
    if (sizeInBytes <= 8 || static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4))) <= 0)
        return { nullptr, StateRefusal::damaged };
    switch (state_screen::verdictOn (state_screen::envelopeText (data, sizeInBytes)))
    {
        case state_screen::Verdict::safe: break;
        case state_screen::Verdict::broken: return { nullptr, StateRefusal::damaged };
        case state_screen::Verdict::hazardous: return { nullptr, StateRefusal::unsafeToParse };
    }

    auto document = getXmlFromBinary (data, sizeInBytes);
    if (document == nullptr)
        return { nullptr, StateRefusal::damaged };
    if (! document->hasTagName (stateType()))
        return { nullptr, StateRefusal::notThisInstrument };
    return { std::move (document), std::nullopt };
}

void BorstenharfeProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    loadState (data, sizeInBytes);
}

std::optional<StateRefusal> BorstenharfeProcessor::loadState (const void* data, int sizeInBytes)
{
    auto screened = screenState (data, sizeInBytes);
    if (screened.refusal)
        return screened.refusal;

    auto& xml = screened.document;
    const auto mpe = mpeState::take (*xml);
    dropRepeatedAttributes (*xml);
    auto state = juce::ValueTree::fromXml (*xml);
    loadedTuning.readFrom (state);
    makeValuesLegal (state, parameterState);
    keepUnnamedParameters (state, parameterState);
    setForeignIdsAside (state);
    parameterState.replaceState (state);
    if (mpe)
        setMpeLayout (*mpe);
    return std::nullopt;
}
