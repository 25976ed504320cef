// Writes the factory sounds as VST3 preset files, one "<name>.vstpreset" per sound, into a folder:
//   borstenharfe-vst3-presets FOLDER
// A VST3 host lists the files it finds in its preset folders under the file's name and loads one
// by handing the component state inside it to the plug-in, as if restoring a project. So each file
// holds the sound's state blob as JUCE's VST3 wrapper saves it, the component's class ID, and an
// Info chunk naming the sound.
#include "app/FactorySounds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <iostream>

namespace
{
constexpr juce::uint32 fourCharCode (const char* code)
{
    return ((juce::uint32) (juce::uint8) code[0] << 24) | ((juce::uint32) (juce::uint8) code[1] << 16)
           | ((juce::uint32) (juce::uint8) code[2] << 8) | (juce::uint32) (juce::uint8) code[3];
}

// The processor's class ID as JUCE 7's VST3 wrapper declares it (JuceVST3Component::iid, made
// from the manufacturer and plug-in codes when the VST3 does not replace a VST2).
Steinberg::FUID componentClassId()
{
    return Steinberg::FUID (0xABCDEF01, 0x9182FAEB, fourCharCode (BORSTENHARFE_MANUFACTURER_CODE),
                            fourCharCode (BORSTENHARFE_PLUGIN_CODE));
}

// What JUCE 7's VST3 wrapper writes as the component state: the plug-in's own state blob, then
// its private data (the bypass switch the wrapper adds, off) between a zero and the private
// data's size, then the marker that tells the wrapper the private data is there.
juce::MemoryBlock componentState (const juce::MemoryBlock& stateBlob)
{
    juce::MemoryOutputStream out;
    out.write (stateBlob.getData(), stateBlob.getSize());

    juce::MemoryOutputStream privateData;
    privateData.writeInt64 (0);
    juce::ValueTree wrapperData ("JUCEPrivateData");
    wrapperData.setProperty ("Bypass", juce::var (false), nullptr);
    wrapperData.writeToStream (privateData);
    privateData.writeInt64 ((juce::int64) (privateData.getDataSize() - sizeof (juce::int64)));
    privateData << "JUCEPrivateData";

    out.write (privateData.getData(), privateData.getDataSize());
    return out.getMemoryBlock();
}

// The Info chunk in the form VST3 hosts read it (attribute IDs of the VST3 preset keys).
juce::String metaInfo (const factorySounds::Sound& sound)
{
    juce::XmlElement info ("MetaInfo");
    auto addAttribute = [&info] (const char* id, const juce::String& value)
    {
        auto* attribute = info.createNewChildElement ("Attr");
        attribute->setAttribute ("id", id);
        attribute->setAttribute ("value", value);
        attribute->setAttribute ("type", "string");
        attribute->setAttribute ("flags", "writeProtected");
    };
    addAttribute ("MediaType", "VstPreset");
    addAttribute ("PlugInName", BORSTENHARFE_PRODUCT_NAME);
    addAttribute ("PlugInCategory", BORSTENHARFE_VST3_CATEGORY);
    addAttribute ("Name", sound.name);
    return info.toString (juce::XmlElement::TextFormat().singleLine());
}

bool writePreset (const factorySounds::Sound& sound, const juce::File& file)
{
    using namespace Steinberg;

    auto state = componentState (sound.state);
    IPtr<MemoryStream> componentStream (new MemoryStream (state.getData(), (TSize) state.getSize()), false);
    IPtr<MemoryStream> presetStream (new MemoryStream(), false);
    const auto info = metaInfo (sound);

    if (! Vst::PresetFile::savePreset (presetStream, componentClassId(), componentStream, nullptr,
                                       info.toRawUTF8(), (int32) info.getNumBytesAsUTF8()))
        return false;

    return file.replaceWithData (presetStream->getData(), (size_t) presetStream->getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: borstenharfe-vst3-presets FOLDER\n";
        return 2;
    }

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1])));
    if (! folder.createDirectory())
    {
        std::cerr << "borstenharfe-vst3-presets: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // A renamed sound must not leave its old file behind.
    for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        old.deleteFile();

    for (const auto& sound : factorySounds::all())
    {
        const auto file = folder.getChildFile (sound.name + ".vstpreset");
        if (sound.state.isEmpty() || ! writePreset (sound, file))
        {
            std::cerr << "borstenharfe-vst3-presets: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}
