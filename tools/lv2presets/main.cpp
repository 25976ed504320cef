// Writes the factory sounds as LV2 presets of the bundle, in Turtle on standard output:
//   borstenharfe-lv2-presets URI manifest   the entries manifest.ttl lists them by
//   borstenharfe-lv2-presets URI data       werksklaenge.ttl, the presets themselves
// Each preset holds the sound's state blob under the key JUCE's LV2 wrapper stores and reads back
// (URI:StateString), in the wrapper's own Base64 form, so applying it is loading that state.
#include "app/FactorySounds.h"

#include <iostream>

namespace
{
const char* const dataFile = "werksklaenge.ttl";

juce::String literal (const juce::String& text)
{
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"").quoted();
}

juce::String presetUri (const juce::String& pluginUri, const factorySounds::Sound& sound)
{
    return "<" + pluginUri + ":preset-" + sound.fileName.upToLastOccurrenceOf (".", false, false) + ">";
}

juce::String manifestEntries (const juce::String& pluginUri)
{
    juce::String text;
    for (const auto& sound : factorySounds::all())
        text << presetUri (pluginUri, sound) << "\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << literal (sound.name) << " ;\n"
             << "\trdfs:seeAlso <" << dataFile << "> .\n\n";
    return text;
}

juce::String presetData (const juce::String& pluginUri)
{
    juce::String text;
    text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
         << "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
         << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
         << "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
         << "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n"
         << "<" << pluginUri << ":StateString>\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"state\" ;\n"
         << "\trdfs:comment \"The plug-in's whole state as JUCE's LV2 wrapper keeps it: the state blob in JUCE's Base64 form.\" .\n\n";

    for (const auto& sound : factorySounds::all())
        text << presetUri (pluginUri, sound) << "\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:label " << literal (sound.name) << " ;\n"
             << "\trdfs:comment " << literal (sound.description) << " ;\n"
             << "\tstate:state [\n"
             << "\t\t<" << pluginUri << ":StateString> " << literal (sound.state.toBase64Encoding()) << "\n"
             << "\t] .\n\n";
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String part = argc == 3 ? argv[2] : "";
    if (part != "manifest" && part != "data")
    {
        std::cerr << "usage: borstenharfe-lv2-presets URI manifest|data\n";
        return 2;
    }

    const juce::String pluginUri (argv[1]);
    std::cout << (part == "manifest" ? manifestEntries (pluginUri) : presetData (pluginUri));
    return 0;
}
