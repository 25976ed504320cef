/*
 * Runs the processor inside an LV2 host. The host's pointers arrive through connect(); run() then
 * takes changed control values into the parameters, copies the block's MIDI and lets the processor
 * write straight into the host's output buffers. save() and restore() carry the state as text.
 * restore() does not read the ports itself: it leaves a decision for each one in nextRead, which
 * the next run() that finds the port connected carries out once. The descriptor at the end maps
 * the host's C calls to these methods.
 */
#include "app/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
const juce::String pluginUri { BORSTENHARFE_LV2_URI };

// MIDI kept for one block without allocating: a sequence past it loses its later events. Hosts'
// sequence buffers are a few kilobytes, and each event takes more room there than here.
constexpr size_t midiReserve = 65536;
constexpr size_t midiEventOverhead = 8; // the MIDI buffer's position and size beside the bytes

// Our state in JUCE's Base64 form is "<size>.<text>". The size is checked against the text before
// JUCE reserves it, so a damaged state cannot ask for gigabytes.
bool decodeState (const char* text, size_t length, juce::MemoryBlock& decoded)
{
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', length));
    // One to ten digits must stand before the dot, so the number built below stays under ten
    // thousand million and fits a 64-bit size_t.
    if (dot == nullptr || dot == text || dot - text > 10)
        return false;

    size_t declared = 0;
    for (const char* c = text; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        declared = declared * 10 + static_cast<size_t> (*c - '0');
    }

    const auto encoded = length - static_cast<size_t> (dot + 1 - text);
    // Four characters carry three bytes, and the 3 allows for rounding. In "6.abcdefgh" eight
    // characters follow the dot, so the limit is 9 and 6 passes; "5000.abcdefgh" is refused.
    if (declared > encoded * 3 / 4 + 3)
        return false;

    return decoded.fromBase64Encoding (juce::String::fromUTF8 (text, static_cast<int> (length)));
}

struct RestoringFlag
{
    explicit RestoringFlag (std::atomic<bool>& f) : flag (f) { flag = true; }
    ~RestoringFlag() { flag = false; }
    std::atomic<bool>& flag;
};
} // namespace

Lv2Plugin::Lv2Plugin (double sampleRate, const LV2_URID_Map& map)
{
    const auto& all = processor.getParameters();
    jassert (static_cast<std::uint32_t> (all.size()) == lv2ports::numParameters);
    for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
    {
        parameters[i] = dynamic_cast<juce::RangedAudioParameter*> (all[static_cast<int> (i)]);
        rawValues[i] = processor.parameterState.getRawParameterValue (parameters[i]->paramID);
        // Kept because working out a scale asks the parameter for texts and allocates, which run()
        // must not do.
        scales[i] = lv2ports::scaleOf (*parameters[i]);
        lastSeen[i] = std::numeric_limits<float>::quiet_NaN(); // the first run takes every port
    }

    midiEvent = map.map (map.handle, LV2_MIDI__MidiEvent);
    atomString = map.map (map.handle, LV2_ATOM__String);
    stateString = map.map (map.handle, (pluginUri + ":StateString").toRawUTF8());
    keptParameters = map.map (map.handle, (pluginUri + ":KeptParameters").toRawUTF8());

    midi.ensureSize (midiReserve);
    // Prepared in activate() only: a second prepare would start the stall's level ramps elsewhere
    // than a host's single one does, and the first blocks would differ from the VST3's.
    processor.setRateAndBufferSizeDetails (sampleRate, 4096);
}

// Only stores the pointer. Null is allowed: run() skips an unconnected control port, takes no MIDI
// without a sequence and returns early unless both outputs are there. Other port numbers are
// ignored.
void Lv2Plugin::connect (std::uint32_t port, void* data) noexcept
{
    if (port < lv2ports::numParameters)
        controls[port] = static_cast<const float*> (data);
    else if (port == lv2ports::events)
        events = static_cast<const LV2_Atom_Sequence*> (data);
    else if (port == lv2ports::leftOutput || port == lv2ports::rightOutput)
        outputs[port - lv2ports::leftOutput] = static_cast<float*> (data);
}

void Lv2Plugin::activate()
{
    processor.prepareToPlay (processor.getSampleRate(), 4096);
}

void Lv2Plugin::run (std::uint32_t numSamples) noexcept
{
    // Comes before the early return, so a run of no samples still takes new control values.
    readControlPorts();
    if (numSamples == 0 || outputs[0] == nullptr || outputs[1] == nullptr)
        return;

    readMidi (numSamples);
    output.setDataToReferTo (outputs.data(), 2, static_cast<int> (numSamples));
    processor.processBlock (output, midi);
}

// The parameter and the value the processor reads are both plain atomics: set here without
// telling listeners, which may lock or allocate. The editor learns of it in the UI's next idle
// call, the parameter state's tree before the next save.
void Lv2Plugin::readControlPorts() noexcept
{
    for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
    {
        if (controls[i] == nullptr)
            continue;

        const float value = *controls[i];
        // Taking the decision also resets it, so it holds for one read. An unconnected port was
        // skipped above and keeps its decision until there is a value to read.
        const auto how = nextRead[i].exchange (NextRead::asChanged);
        // The restored value stays, and the port's present value becomes the one to compare with:
        // if the port says 50, nothing happens until it says something else, such as 51.
        if (how == NextRead::adopt)
        {
            lastSeen[i] = value;
            continue;
        }
        // A port marked apply skips this test, so after a restore it counts even when its value
        // has not changed since the last block.
        if (how == NextRead::asChanged && ! (value != lastSeen[i]))
            continue;

        lastSeen[i] = value;
        if (const auto normalised = lv2ports::normalisedFromPort (*parameters[i], scales[i], value))
        {
            juce::AudioProcessorParameter& parameter = *parameters[i];
            parameter.setValue (*normalised);
            // Read back from the parameter, so the processor gets the value the parameter settled
            // on and not the one asked for.
            rawValues[i]->store (parameters[i]->convertFrom0to1 (parameter.getValue()));
            keptFromState[i] = false;
        }
    }
}

void Lv2Plugin::readMidi (std::uint32_t numSamples) noexcept
{
    midi.clear();
    midiBytes = 0;
    if (events == nullptr)
        return;

    LV2_ATOM_SEQUENCE_FOREACH (events, event)
    {
        const auto size = static_cast<size_t> (event->body.size);
        if (event->body.type != midiEvent || size == 0 || size > std::numeric_limits<juce::uint16>::max())
            continue;
        // A three-byte message counts as 11, so 5957 of them fit in one block.
        if (midiBytes + size + midiEventOverhead > midiReserve)
            break;

        midiBytes += size + midiEventOverhead;
        // Times outside the block move to its edge: in a block of 512 samples, frame 600 becomes
        // 511. run() has already ruled out an empty block, so the upper limit is at least 0.
        const auto frame = juce::jlimit<int64_t> (0, static_cast<int64_t> (numSamples) - 1, event->time.frames);
        midi.addEvent (LV2_ATOM_BODY_CONST (&event->body), static_cast<int> (size), static_cast<int> (frame));
    }
}

// Compares each parameter with its entry in the tree and writes only the entries that differ.
// save() calls this first, so that values taken from the ports without telling listeners are in
// the tree before it asks for the state.
void Lv2Plugin::bringStateTreeUpToDate()
{
    for (auto* parameter : parameters)
    {
        const float value = parameter->convertFrom0to1 (parameter->getValue());
        auto inTree = processor.parameterState.getParameterAsValue (parameter->paramID);
        if (static_cast<float> (inTree.getValue()) != value)
            inTree = value;
    }
}

LV2_State_Status Lv2Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    bringStateTreeUpToDate();
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    juce::StringArray kept;
    for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
        if (keptFromState[i])
            kept.add (parameters[i]->paramID);

    const auto flags = static_cast<std::uint32_t> (LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    // The list of kept IDs is stored even when it is empty, because restore() takes a missing list
    // to mean that all values are to be kept.
    for (const auto& [key, text] : { std::pair { stateString, state.toBase64Encoding() },
                                     std::pair { keptParameters, kept.joinIntoString (" ") } })
    {
        const auto status = store (handle, key, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString, flags);
        if (status != LV2_STATE_SUCCESS)
            return status;
    }
    return LV2_STATE_SUCCESS;
}

LV2_State_Status Lv2Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    const RestoringFlag flag (restoring);
    size_t size = 0;
    std::uint32_t type = 0, flags = 0;

    const auto* data = static_cast<const char*> (retrieve (handle, stateString, &size, &type, &flags));
    if (data == nullptr)
    {
        // A preset of port values only: the ports say everything.
        for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
        {
            keptFromState[i] = false;
            nextRead[i] = NextRead::apply;
        }
        return LV2_STATE_SUCCESS;
    }
    if (type != atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock state;
    // The text is measured only up to the size the host gave, so a missing closing zero does not
    // lead past its end.
    if (! decodeState (data, ::strnlen (data, size), state) || state.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return LV2_STATE_ERR_UNKNOWN;

    // loadState() returns a reason when it refuses. Leaving here keeps keptFromState and nextRead
    // as they were.
    if (processor.loadState (state.getData(), static_cast<int> (state.getSize())))
        return LV2_STATE_ERR_UNKNOWN;

    // Without the list the state comes from the earlier LV2, whose ports held no parameters.
    juce::StringArray kept;
    const auto* keptText = static_cast<const char*> (retrieve (handle, keptParameters, &size, &type, &flags));
    const bool fromEarlierLv2 = keptText == nullptr || type != atomString;
    if (! fromEarlierLv2)
        kept.addTokens (juce::String::fromUTF8 (keptText, static_cast<int> (::strnlen (keptText, size))), " ", "");

    for (std::uint32_t i = 0; i < lv2ports::numParameters; ++i)
    {
        // A kept parameter ignores its port until that moves; the others take their port's value
        // at the next run, over what the state has just set.
        const bool keep = fromEarlierLv2 || kept.contains (parameters[i]->paramID);
        keptFromState[i] = keep;
        nextRead[i] = keep ? NextRead::adopt : NextRead::apply;
    }
    return LV2_STATE_SUCCESS;
}

const LV2_Descriptor Lv2Plugin::descriptor {
    BORSTENHARFE_LV2_URI,
    [] (const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) -> LV2_Handle
    {
        const auto* map = lv2Feature<const LV2_URID_Map*> (features, LV2_URID__map);
        if (map == nullptr)
        {
            std::fprintf (stderr, "Borstenharfe: the host offers no urid:map, without which the plug-in cannot start\n");
            return nullptr;
        }
        // The host holds the instance from here until it calls the cleanup entry, which deletes
        // it.
        return new Lv2Plugin (sampleRate, *map);
    },
    [] (LV2_Handle instance, std::uint32_t port, void* data) { static_cast<Lv2Plugin*> (instance)->connect (port, data); },
    [] (LV2_Handle instance) { static_cast<Lv2Plugin*> (instance)->activate(); },
    [] (LV2_Handle instance, std::uint32_t numSamples) { static_cast<Lv2Plugin*> (instance)->run (numSamples); },
    [] (LV2_Handle) {},
    [] (LV2_Handle instance) { delete static_cast<Lv2Plugin*> (instance); },
    [] (const char* uri) -> const void*
    {
        // Static, because the host goes on using the pointer after this call has returned.
        static const LV2_State_Interface state {
            [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*)
            { return static_cast<Lv2Plugin*> (instance)->save (store, handle); },
            [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*)
            { return static_cast<Lv2Plugin*> (instance)->restore (retrieve, handle); }
        };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }
};

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (std::uint32_t index)
{
    return index == 0 ? &Lv2Plugin::descriptor : nullptr;
}
