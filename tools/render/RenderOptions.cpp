#include "tools/render/RenderOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <map>
#include <sstream>

namespace render
{
namespace
{
std::string withoutTrailingNewline (std::string text)
{
    while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

std::string rangeError (const char* option, const std::string& given, const char* range)
{
    return std::string (option) + " " + given + ": outside " + range;
}

std::string checkRanges (const Options& options, const std::string& sampleRateText, const std::string& tailText)
{
    if (! (options.sampleRate >= 8000.0 && options.sampleRate <= 384000.0))
        return rangeError ("--sample-rate", sampleRateText, "8000..384000 Hz");

    if (options.blockSize < 1 || options.blockSize > 65536)
        return rangeError ("--block", std::to_string (options.blockSize), "1..65536 samples");

    if (options.channels != 1 && options.channels != 2)
        return rangeError ("--channels", std::to_string (options.channels), "1..2");

    if (options.tailSeconds && ! (std::isfinite (*options.tailSeconds) && *options.tailSeconds >= 0.0))
        return "--tail " + tailText + ": must be 0 seconds or more";

    return {};
}
} // namespace

int bitsPerSample (SampleFormat format) noexcept
{
    switch (format)
    {
        case SampleFormat::int24: return 24;
        case SampleFormat::int16: return 16;
        case SampleFormat::float32: break;
    }
    return 32;
}

const char* formatName (SampleFormat format) noexcept
{
    switch (format)
    {
        case SampleFormat::int24: return "s24";
        case SampleFormat::int16: return "s16";
        case SampleFormat::float32: break;
    }
    return "f32";
}

CommandLine parseCommandLine (int argc, const char* const* argv)
{
    CommandLine result;
    auto& options = result.options;

    CLI::App app { "Plays notes through the Borstenharfe processor and writes the sound to a WAV file.",
                   "borstenharfe-render" };
    app.get_formatter()->column_width (34);

    // Every repeatable option takes exactly one value per occurrence, so OUT.wav is never swallowed.
    app.add_option ("--note", options.notes,
                    "N[:VEL[:START[:LENGTH]]]  MIDI note 0..127, velocity 1..127 (100), start and length in seconds (0, 1); repeatable")
        ->allow_extra_args (false)
        ->type_name ("NOTE");
    app.add_option ("--midi", options.midiFile, "play a Standard MIDI File (all tracks, tempo map honoured)")
        ->type_name ("FILE");
    app.add_option ("--set", options.settings, "a parameter by its ID in its own unit, e.g. gain=-6, call=2; repeatable")
        ->allow_extra_args (false)
        ->type_name ("ID=VALUE");
    app.add_option ("--state", options.stateFile, "load a saved state blob before the --set values are applied")
        ->type_name ("FILE");
    std::string presetText;
    auto* preset = app.add_option ("--preset", presetText, "or start from a factory sound, named as --list-presets shows it (any case)")
                       ->type_name ("NAME");
    app.add_flag ("--list-presets", options.listPresets, "print the factory sounds, name <tab> description, one per line");
    app.add_option ("--scl", options.scaleFile, "tune the keys to a Scala scale (after --state or --preset)")->type_name ("FILE");
    app.add_option ("--kbm", options.mappingFile, "map the keys by a Scala keyboard mapping (with --scl, or on 12 equal steps)")
        ->type_name ("FILE");

    std::string sampleRateText = "48000";
    app.add_option ("--sample-rate", sampleRateText, "sample rate in Hz, 8000..384000 (48000)")->type_name ("HZ");
    app.add_option ("--block", options.blockSize, "block size in samples, 1..65536 (512)")->type_name ("N");
    app.add_option ("--channels", options.channels, "1 or 2 (2)")->type_name ("1|2");

    std::string tailText;
    app.add_option ("--tail", tailText, "seconds rendered after the last note-off (the processor's tail length)")
        ->type_name ("SECONDS");

    std::string formatText = "f32";
    app.add_option ("--format", formatText, "WAV sample format: f32, s24 or s16 (f32)")->type_name ("f32|s24|s16");
    std::string engineText = "fast";
    app.add_option ("--engine", engineText, "how the pigs are computed: fast (all together in SIMD lanes; the default) or exact (each by its exact voice)")
        ->type_name ("fast|exact");
    app.add_flag ("--mpe", options.mpe,
                  "play MPE: the lower zone, channel 1 its master and 2 to 16 its members (bend +-48, master +-2), "
                  "after --state and --preset; RPN 6 and RPN 0 in a --midi file act as they stand");
    // Required for a render only, so it is checked after parsing.
    app.add_option ("OUT.wav", options.outputFile, "the WAV file to write (REQUIRED unless --list-presets)");

    try
    {
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        result.exitCode = 0;
        result.message = withoutTrailingNewline (app.help());
        return result;
    }
    catch (const CLI::ParseError& e)
    {
        result.exitCode = exitBadInput;
        result.message = withoutTrailingNewline (e.what());
        return result;
    }

    if (preset->count() > 0)
        options.preset = presetText;

    if (options.preset && ! options.stateFile.empty())
    {
        result.exitCode = exitBadInput;
        result.message = "--preset " + presetText + ": give either --state or --preset, both set every parameter";
        return result;
    }

    if (options.listPresets)
    {
        result.run = true;
        return result;
    }

    if (options.outputFile.empty())
    {
        result.exitCode = exitBadInput;
        result.message = "OUT.wav is required";
        return result;
    }

    auto parseNumber = [] (const std::string& text, double& value)
    {
        std::istringstream stream (text);
        stream.imbue (std::locale::classic());
        stream >> value;
        return ! text.empty() && stream && stream.eof() && std::isfinite (value);
    };

    if (! parseNumber (sampleRateText, options.sampleRate))
    {
        result.exitCode = exitBadInput;
        result.message = "--sample-rate " + sampleRateText + ": not a number";
        return result;
    }

    const std::map<std::string, SampleFormat> formats { { "f32", SampleFormat::float32 },
                                                        { "s24", SampleFormat::int24 },
                                                        { "s16", SampleFormat::int16 } };
    if (const auto format = formats.find (formatText); format != formats.end())
        options.format = format->second;
    else
    {
        result.exitCode = exitBadInput;
        result.message = "--format " + formatText + ": not one of f32, s24, s16";
        return result;
    }

    if (engineText == "exact" || engineText == "fast")
        options.exactVoices = engineText == "exact";
    else
    {
        result.exitCode = exitBadInput;
        result.message = "--engine " + engineText + ": not one of fast, exact";
        return result;
    }

    if (! tailText.empty())
    {
        double tail = 0.0;
        if (! parseNumber (tailText, tail))
        {
            result.exitCode = exitBadInput;
            result.message = "--tail " + tailText + ": not a number";
            return result;
        }
        options.tailSeconds = tail;
    }

    if (auto error = checkRanges (options, sampleRateText, tailText); ! error.empty())
    {
        result.exitCode = exitBadInput;
        result.message = std::move (error);
        return result;
    }

    result.run = true;
    return result;
}

} // namespace render
