/*
 * Drives one plugin instance through the LV2 C interface. The constructor loads the library,
 * instantiates the first descriptor and connects its ports to arrays in this object, so a caller
 * fills the controls and the MIDI sequence, calls run and reads left and right. One URID table
 * serves the plugin, the atom types and the state callbacks alike. If a step of loading fails, the
 * instance stays null, so isLoaded() has to be checked before the plugin is used. Because the
 * plugin holds addresses of members, the object must stay where it was built.
 */
#pragma once

// The built LV2 library loaded through its descriptor, as a host loads it: a URID map, the ports
// connected to plain buffers, MIDI written into an atom sequence, state saved into and restored
// from a map of properties. For tests and the benchmark; the path comes from BORSTENHARFE_LV2.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testing_support
{
class Lv2Host
{
public:
    static constexpr std::uint32_t numControls = 11, eventsPort = 11, leftPort = 12, rightPort = 13;
    static constexpr const char* uri = "https://velmorasoft.example/plugins/borstenharfe";
    static constexpr int maxBlock = 8192;

    struct Property
    {
        std::vector<char> value;
        // A number from the URID table of the host that saved or built the property. The key in
        // State is a name instead, as numbers depend on the order in which names were first
        // mapped.
        std::uint32_t type = 0;
    };
    using State = std::map<std::string, Property>;

    // The library, or an empty string where BORSTENHARFE_LV2 is not set.
    static std::string libraryPath()
    {
        const char* bundle = std::getenv ("BORSTENHARFE_LV2");
        return bundle == nullptr ? std::string() : std::string (bundle) + "/libBorstenharfe.so";
    }

    explicit Lv2Host (double sampleRate = 48000.0, bool offerUridMap = true)
    {
        // RTLD_NOW makes an unresolved function fail the load here rather than at a later call;
        // RTLD_LOCAL keeps the plugin's symbols from resolving references of libraries loaded
        // later.
        library = ::dlopen (libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        using DescriptorFunction = const LV2_Descriptor* (*) (std::uint32_t);
        if (auto function = reinterpret_cast<DescriptorFunction> (::dlsym (library, "lv2_descriptor")))
            descriptor = function (0);
        if (descriptor == nullptr)
            return;

        // A lambda without captures converts to the C function pointer LV2 wants, so this object
        // travels as the handle. The map is a member, not a local, because the plugin may go on
        // calling it after instantiate returns.
        map = { this, [] (LV2_URID_Map_Handle handle, const char* name) { return static_cast<Lv2Host*> (handle)->urid (name); } };
        const LV2_Feature mapFeature { LV2_URID__map, &map };
        const LV2_Feature* withMap[] = { &mapFeature, nullptr };
        const LV2_Feature* without[] = { nullptr };
        instance = descriptor->instantiate (descriptor, sampleRate, "", offerUridMap ? withMap : without);
        if (instance == nullptr)
            return;

        // Set before activation, so the first run reads the declared defaults and not zeros.
        controls = defaults();
        for (std::uint32_t i = 0; i < numControls; ++i)
            descriptor->connect_port (instance, i, &controls[i]);
        descriptor->connect_port (instance, eventsPort, sequence.data());
        descriptor->connect_port (instance, leftPort, left.data());
        descriptor->connect_port (instance, rightPort, right.data());
        descriptor->activate (instance);
        clearMidi();
    }

    ~Lv2Host()
    {
        if (instance != nullptr)
        {
            descriptor->deactivate (instance);
            descriptor->cleanup (instance);
        }
        // The library stays loaded: JUCE inside it keeps static objects alive to the end.
    }

    bool isLoaded() const { return instance != nullptr; }
    LV2_Handle handle() const { return instance; }
    void* libraryHandle() const { return library; }

    // The ports' defaults, as dsp.ttl declares them, in port order.
    static std::array<float, numControls> defaults() { return { 0, 0, 70, 60, 0, 35, 50, 0, 0.18f, 18, 0 }; }

    LV2_URID urid (const std::string& name)
    {
        // A known name keeps its number, since emplace does not overwrite. New names count up from
        // 1, as 0 is no valid URID in LV2: with three names held, the next gets 4.
        auto [it, added] = urids.emplace (name, static_cast<LV2_URID> (urids.size() + 1));
        return it->second;
    }

    void clearMidi()
    {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*> (sequence.data());
        header->atom.type = urid (LV2_ATOM__Sequence);
        // An atom's size leaves out its own header, so an empty sequence is just the 8 bytes of
        // its body. Old events stay in the buffer but lie past the size, where a reader stops.
        header->atom.size = sizeof (LV2_Atom_Sequence_Body);
        header->body.unit = 0;
        header->body.pad = 0;
    }

    // Appends one MIDI message at a frame; events must come in time order.
    void addMidi (std::int64_t frame, const std::vector<std::uint8_t>& bytes)
    {
        auto* header = reinterpret_cast<LV2_Atom_Sequence*> (sequence.data());
        // Events are padded to 8 bytes: a three-byte note takes 16 + 8 = 24. After the empty
        // body's 8 the size becomes 32, which is where the next event goes. A message that no
        // longer fits is dropped silently.
        const auto needed = sizeof (LV2_Atom_Event) + lv2_atom_pad_size (static_cast<std::uint32_t> (bytes.size()));
        if (sizeof (LV2_Atom) + header->atom.size + needed > sequence.size())
            return;
        auto* event = reinterpret_cast<LV2_Atom_Event*> (reinterpret_cast<char*> (&header->body) + header->atom.size);
        event->time.frames = frame;
        event->body.type = urid (LV2_MIDI__MidiEvent);
        event->body.size = static_cast<std::uint32_t> (bytes.size());
        std::memcpy (event + 1, bytes.data(), bytes.size());
        header->atom.size += static_cast<std::uint32_t> (needed);
    }

    // At most maxBlock samples, the length of left and right. The sequence is not emptied
    // afterwards, so call clearMidi before the next block or its messages are delivered again.
    void run (std::uint32_t numSamples) { descriptor->run (instance, numSamples); }

    State save()
    {
        // Stays empty when the plugin offers no state interface.
        State state;
        saving = { this, &state };
        if (auto* interface = stateInterface())
            interface->save (instance, storeInto, &saving, 0, nullptr);
        return state;
    }

    LV2_State_Status restore (const State& state)
    {
        restoring = { this, &state };
        auto* interface = stateInterface();
        return interface == nullptr ? LV2_STATE_ERR_UNKNOWN : interface->restore (instance, retrieveFrom, &restoring, 0, nullptr);
    }

    // A string property as LV2 hosts keep them: the text with its terminating zero.
    static Property text (LV2_URID type, const std::string& value) { return { { value.c_str(), value.c_str() + value.size() + 1 }, type }; }

    std::array<float, numControls> controls {};
    std::array<float, maxBlock> left {}, right {};

private:
    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
    }

    std::string nameOf (LV2_URID id) const
    {
        for (const auto& [name, value] : urids)
            if (value == id)
                return name;
        return {};
    }

    // The value is copied, since the plugin's pointer need not outlast the call. A key stored
    // twice keeps the later value.
    static LV2_State_Status storeInto (LV2_State_Handle handle, std::uint32_t key, const void* value, size_t size, std::uint32_t type, std::uint32_t)
    {
        auto& [host, saved] = *static_cast<std::pair<Lv2Host*, State*>*> (handle);
        const auto* bytes = static_cast<const char*> (value);
        (*saved)[host->nameOf (key)] = { { bytes, bytes + size }, type };
        return LV2_STATE_SUCCESS;
    }

    // A null return tells the plugin that the key is absent. Otherwise the pointer leads straight
    // into the State given to restore, without a copy.
    static const void* retrieveFrom (LV2_State_Handle handle, std::uint32_t key, size_t* size, std::uint32_t* type, std::uint32_t* flags)
    {
        auto& [host, state] = *static_cast<std::pair<Lv2Host*, const State*>*> (handle);
        const auto found = state->find (host->nameOf (key));
        if (found == state->end())
            return nullptr;
        *size = found->second.value.size();
        *type = found->second.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return found->second.value.data();
    }

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    LV2_URID_Map map {};
    std::map<std::string, LV2_URID> urids;
    alignas (8) std::array<char, 65536> sequence {};
    std::pair<Lv2Host*, State*> saving {};
    std::pair<Lv2Host*, const State*> restoring {};
};
} // namespace testing_support
