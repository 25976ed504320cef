// Writes the LV2 bundle's Turtle from the processor itself, so ports and presets cannot drift from
// the parameters and the factory sounds:
//   borstenharfe-lv2-turtle URI BINARY FOLDER
// writes manifest.ttl, dsp.ttl (the plug-in and its ports), ui.ttl and werksklaenge.ttl (the
// factory sounds as presets of port values) into FOLDER; BINARY is the library's file name.
#include "app/FactorySounds.h"
#include "app/lv2/Lv2Ports.h"
#include "engine/BorstenharfeProcessor.h"

#include <cstdio>
#include <iostream>

namespace
{
// Generates the four Turtle files of an LV2 bundle from a live processor and the factory sounds.
// main creates the processor and hands each finished text to writeFile; manifest, dsp, uiTurtle
// and presets each build one file, starting with these shared prefixes. The files refer to one
// another by URI: the manifest names the plug-in, its UI and each preset, and points to the file
// that describes it. Ports in dsp and values in presets come from the same parameter list, so the
// two agree only as long as both use parametersOf and lv2ports.
const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                             "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                             "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                             "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                             "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                             "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                             "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                             "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

juce::String literal (const juce::String& text)
{
    // Backslashes go first: the other way round, the backslash put before a quote would itself be
    // doubled and the quote would end the literal early.
    return text.replace ("\\", "\\\\").replace ("\"", "\\\"").quoted();
}

// Six significant digits: every value on a parameter's grid (at most four) reads back as itself,
// and a percentage's 0.7 shows as 70.0, not as the 70.00001 that 0.7f times 100 makes.
juce::String number (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.6g", static_cast<double> (value));
    const juce::String result (text);
    // A whole number such as 440 becomes 440.0, which Turtle reads as a decimal and not as an
    // integer. Forms with an exponent, such as 1e+06, are already valid doubles and stay as they
    // are.
    return result.containsAnyOf (".e") ? result : result + ".0";
}

juce::String presetUri (const juce::String& pluginUri, const factorySounds::Sound& sound)
{
    // Drops only the last extension, so a.b.xyz gives preset-a.b. The manifest and the preset file
    // both build their subjects here and must get the same URI, or a host could not match a listed
    // preset to its values. File names go in unescaped and so must hold only characters that a URI
    // allows.
    return "<" + pluginUri + ":preset-" + sound.fileName.upToLastOccurrenceOf (".", false, false) + ">";
}

std::vector<juce::RangedAudioParameter*> parametersOf (BorstenharfeProcessor& processor)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    // The order of this list is the order of the port indexes. The cast gives null for a parameter
    // that is not ranged, and the callers dereference every entry, so each parameter of the
    // processor must be a RangedAudioParameter. The processor owns them and must outlive the list.
    for (auto* parameter : processor.getParameters())
        parameters.push_back (dynamic_cast<juce::RangedAudioParameter*> (parameter));
    return parameters;
}

juce::String manifest (const juce::String& uri, const juce::String& binary)
{
    juce::String text (prefixes);
    text << "<" << uri << ">\n"
         << "\ta lv2:Plugin ;\n"
         << "\tlv2:binary <" << binary << "> ;\n"
         << "\trdfs:seeAlso <dsp.ttl> .\n\n"
         << "<" << uri << ":UI>\n"
         << "\ta ui:X11UI ;\n"
         << "\tui:binary <" << binary << "> ;\n"
         << "\trdfs:seeAlso <ui.ttl> .\n\n";
    // Hosts read the manifest of every bundle they scan, so a preset appears here with its label
    // only; its port values stay in the file named by seeAlso.
    for (const auto& sound : factorySounds::all())
        text << presetUri (uri, sound) << "\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << uri << "> ;\n"
             << "\trdfs:label " << literal (sound.name) << " ;\n"
             << "\trdfs:seeAlso <werksklaenge.ttl> .\n\n";
    return text;
}

// Returns the inside of one port's brackets; the caller opens and closes them. The last fixed line
// ends without a separator, so each optional property brings its own " ;" in front and any of them
// can be left out without breaking the statement.
juce::String controlPort (std::uint32_t index, const lv2ports::ControlPort& port)
{
    juce::String text;
    text << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << (int) index << " ;\n"
         << "\t\tlv2:symbol " << literal (port.symbol) << " ;\n"
         << "\t\tlv2:name " << literal (port.name) << " ;\n"
         << "\t\tlv2:default " << number (port.defaultValue) << " ;\n"
         << "\t\tlv2:minimum " << number (port.minimum) << " ;\n"
         << "\t\tlv2:maximum " << number (port.maximum);

    juce::StringArray properties;
    if (port.isChoice)
        properties.add ("lv2:integer , lv2:enumeration");
    if (port.logarithmic)
        properties.add ("pprop:logarithmic");
    if (! properties.isEmpty())
        text << " ;\n\t\tlv2:portProperty " << properties.joinIntoString (" , ");
    if (port.steps > 0)
        text << " ;\n\t\tpprop:rangeSteps " << port.steps;
    // The unit is pasted behind the units: prefix, so it must be a name from LV2's units
    // vocabulary: hz gives units:hz.
    if (port.unit.isNotEmpty())
        text << " ;\n\t\tunits:unit units:" << port.unit;
    for (const auto& [value, label] : port.scalePoints)
        text << " ;\n\t\tlv2:scalePoint [ rdfs:label " << literal (label) << " ; rdf:value " << number (value) << " ]";
    return text;
}

juce::String dsp (const juce::String& uri, BorstenharfeProcessor& processor)
{
    juce::String text (prefixes);
    text << "<" << uri << ">\n"
         << "\ta lv2:InstrumentPlugin , doap:Project ;\n"
         << "\tdoap:name \"Borstenharfe\" ;\n"
         << "\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
         << "\tdoap:maintainer [\n"
         << "\t\ta foaf:Person ;\n"
         << "\t\tfoaf:name \"Velmora Soft\" ;\n"
         << "\t\tfoaf:homepage <" << BORSTENHARFE_WEBSITE << "> ;\n"
         << "\t\tfoaf:mbox <mailto:" << BORSTENHARFE_EMAIL << ">\n"
         << "\t] ;\n"
         << "\tdoap:release [ a doap:Version ; doap:revision \"" << BORSTENHARFE_VERSION << "\" ] ;\n"
         << "\tlv2:minorVersion 0 ;\n"
         << "\tlv2:microVersion 0 ;\n"
         << "\tlv2:requiredFeature urid:map ;\n"
         << "\tlv2:optionalFeature lv2:hardRTCapable ;\n"
         << "\tlv2:extensionData state:interface ;\n"
         << "\tui:ui <" << uri << ":UI> ;\n"
         << "\tlv2:port [\n";

    const auto parameters = parametersOf (processor);
    // Parameter i becomes port i, and each one closes its bracket and opens the next because the
    // MIDI port follows in any case. LV2 wants indexes from 0 without gaps, so lv2ports::events,
    // leftOutput and rightOutput have to continue right after the last parameter.
    for (std::uint32_t i = 0; i < parameters.size(); ++i)
        text << controlPort (i, lv2ports::describe (*parameters[i])) << "\n\t] , [\n";

    text << "\t\ta lv2:InputPort , atom:AtomPort ;\n"
         << "\t\tatom:bufferType atom:Sequence ;\n"
         << "\t\tatom:supports midi:MidiEvent ;\n"
         << "\t\tlv2:designation lv2:control ;\n"
         << "\t\tlv2:index " << (int) lv2ports::events << " ;\n"
         << "\t\tlv2:symbol \"midi_in\" ;\n"
         << "\t\tlv2:name \"MIDI\"\n"
         << "\t] , [\n"
         << "\t\ta lv2:OutputPort , lv2:AudioPort ;\n"
         << "\t\tlv2:index " << (int) lv2ports::leftOutput << " ;\n"
         << "\t\tlv2:symbol \"out_left\" ;\n"
         << "\t\tlv2:name \"Links\"\n"
         << "\t] , [\n"
         << "\t\ta lv2:OutputPort , lv2:AudioPort ;\n"
         << "\t\tlv2:index " << (int) lv2ports::rightOutput << " ;\n"
         << "\t\tlv2:symbol \"out_right\" ;\n"
         << "\t\tlv2:name \"Rechts\"\n"
         << "\t] .\n\n"
         << "<" << uri << ":StateString>\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"Zustand\" ;\n"
         << "\trdfs:comment \"The processor's state blob in JUCE's Base64 form, as the earlier LV2 kept its whole state.\" .\n\n"
         << "<" << uri << ":KeptParameters>\n"
         << "\ta rdf:Property ;\n"
         << "\trdfs:label \"Parameter aus dem Zustand\" ;\n"
         << "\trdfs:comment \"IDs of the parameters whose values the state holds rather than the host's control ports.\" .\n";
    return text;
}

juce::String uiTurtle (const juce::String& uri)
{
    juce::String text (prefixes);
    // The subject must be the same URI that the manifest and ui:ui in dsp.ttl use. Requiring
    // instance-access ties the editor to hosts that run it in the plug-in's own process, since
    // that feature passes a pointer to the plug-in instance.
    text << "<" << uri << ":UI>\n"
         << "\ta ui:X11UI ;\n"
         << "\tlv2:requiredFeature ui:parent , ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
         << "\tlv2:optionalFeature ui:resize , ui:touch ;\n"
         << "\tlv2:extensionData ui:idleInterface , ui:resize .\n";
    return text;
}

// Loads each sound into the processor and reads the parameters back, so a preset holds what the
// processor makes of the state. The processor is left holding the last sound.
juce::String presets (const juce::String& uri, BorstenharfeProcessor& processor)
{
    juce::String text (prefixes);
    const auto parameters = parametersOf (processor);
    for (const auto& sound : factorySounds::all())
    {
        processor.setStateInformation (sound.state.getData(), static_cast<int> (sound.state.getSize()));
        text << presetUri (uri, sound) << "\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << uri << "> ;\n"
             << "\trdfs:label " << literal (sound.name) << " ;\n"
             << "\trdfs:comment " << literal (sound.description) << " ;\n"
             << "\tlv2:port";
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const auto& parameter = *parameters[i];
            // Two conversions: getValue is normalised to 0..1, convertFrom0to1 brings it into the
            // parameter's own range, and portValueOf turns that into the value the control port
            // shows.
            const float value = lv2ports::portValueOf (parameter, parameter.convertFrom0to1 (parameter.getValue()));
            // Hosts match preset values to ports by symbol, so the parameter ID written here must
            // equal the lv2:symbol that controlPort writes for the same parameter.
            text << (i == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol " << literal (parameter.paramID) << " ;\n"
                 << "\t\tpset:value " << number (value) << "\n\t]";
        }
        text << " .\n\n";
    }
    return text;
}

bool writeFile (const juce::File& file, const juce::String& text)
{
    // Writes UTF-8 without a byte order mark and with plain line feeds, whatever the platform's
    // own line ending is.
    if (file.replaceWithText (text, false, false, "\n"))
        return true;
    std::cerr << "borstenharfe-lv2-turtle: cannot write " << file.getFullPathName() << "\n";
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: borstenharfe-lv2-turtle URI BINARY FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce; // the parameter state starts a timer
    const juce::String uri (argv[1]), binary (argv[2]);
    // An absolute FOLDER is taken as it is; a relative one counts from the working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    // The result is not looked at here: if the folder cannot be made, writing the first file fails
    // and reports it.
    folder.createDirectory();

    BorstenharfeProcessor processor;
    // The chain stops at the first file that cannot be written, and the texts after it are not
    // even built. presets comes last because it overwrites the processor's state, while dsp
    // describes the processor as it was constructed. Files written before a failure stay in the
    // folder, and the exit code is then 1.
    const bool written = writeFile (folder.getChildFile ("manifest.ttl"), manifest (uri, binary))
                         && writeFile (folder.getChildFile ("dsp.ttl"), dsp (uri, processor))
                         && writeFile (folder.getChildFile ("ui.ttl"), uiTurtle (uri))
                         && writeFile (folder.getChildFile ("werksklaenge.ttl"), presets (uri, processor));
    return written ? 0 : 1;
}
