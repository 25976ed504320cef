/*
 * Turns argv into a CommandLine that says either to run with filled Options or to stop with a
 * message and an exit code. parseCommandLine binds options to fields of Options or, where a value
 * needs its own check or conversion, to strings in OptionTexts; validators run during the parse,
 * and takeValues converts the strings afterwards. A failure leaves through stopWith, which builds
 * a new result, so half-filled options do not reach the caller.
 */
#include "tools/render/RenderOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <utility>
#include <vector>

namespace render
{
namespace
{
// In the order --help names them.
const std::vector<std::pair<std::string, SampleFormat>> sampleFormats { { "f32", SampleFormat::float32 },
                                                                        { "s24", SampleFormat::int24 },
                                                                        { "s16", SampleFormat::int16 } };

// What is read as text and becomes a value once the whole line has been checked.
struct OptionTexts
{
    // A default here passes through takeValues like a typed value, so the sample rate must parse
    // and the format must be a name in sampleFormats. An empty tail means the option was not
    // given.
    std::string sampleRate = "48000";
    std::string tail;
    std::string format = "f32";
    std::string engine = "fast";
    std::string preset;
};

std::string withoutTrailingNewline (std::string text)
{
    // Strips "\r\n" as well as a bare "\n"; whoever prints the message adds the line end.
    while (! text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A finite decimal number, read the same whatever the user's locale.
bool parseDecimal (const std::string& text, double& value)
{
    std::istringstream stream (text);
    stream.imbue (std::locale::classic());
    stream >> value;
    // Reaching the end of the text is what rejects trailing characters: "48000Hz" reads 48000 but
    // stops before the H, so eof is not set.
    return ! text.empty() && stream && stream.eof() && std::isfinite (value);
}

std::string decimalText (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

// CLI::Range for numbers with a fraction, in CLI::Range's words; CLI11 itself would take "nan",
// "inf" and hexadecimal for numbers.
CLI::Validator decimalWithin (double low, double high)
{
    // CLI11 takes an empty string as acceptance and any other as the error text. Both bounds are
    // inclusive, so 8000 and 384000 pass as sample rates.
    return CLI::Validator (
        [low, high] (std::string& text) -> std::string
        {
            double value = 0.0;
            if (! parseDecimal (text, value))
                return "Value " + text + " is not a number";
            if (value >= low && value <= high)
                return {};
            // With no upper bound only the low side can fail, so the message leaves out a range
            // ending in inf.
            if (std::isinf (high))
                return "Value " + text + " below " + decimalText (low);
            return "Value " + text + " not in range " + decimalText (low) + " to " + decimalText (high);
        },
        "");
}

// The ranges and choices show in --help through the options' own texts.
template <typename Check>
CLI::Validator quietly (Check check)
{
    return CLI::Validator (check).description ("");
}

// run keeps its default of false, which tells the caller to print the message and leave with the
// exit code.
CommandLine stopWith (int exitCode, const std::string& message)
{
    CommandLine result;
    result.exitCode = exitCode;
    result.message = withoutTrailingNewline (message);
    return result;
}

// Every repeatable option takes exactly one value per occurrence, so OUT.wav is never swallowed.
void addWhatToPlay (CLI::App& app, Options& options, OptionTexts& texts)
{
    app.add_option ("--note", options.notes,
                    "N[:VEL[:START[:LENGTH]]]  MIDI note 0..127, velocity 1..127 (100), start and length in seconds (0, 1); repeatable")
        ->allow_extra_args (false)
        ->type_name ("NOTE");
    app.add_option ("--midi", options.midiFile, "play a Standard MIDI File (all tracks, tempo map honoured)")
        ->type_name ("FILE");
    app.add_option ("--set", options.settings, "a parameter by its ID in its own unit, e.g. gain=-6, call=2; repeatable")
        ->allow_extra_args (false)
        ->type_name ("ID=VALUE");
    // The handle is kept so that --preset can exclude this option; both end up in the plan's
    // single state.
    auto* state = app.add_option ("--state", options.stateFile, "load a saved state blob before the --set values are applied")
                      ->type_name ("FILE");
    // Both set every parameter.
    app.add_option ("--preset", texts.preset, "or start from a factory sound, named as --list-presets shows it (any case)")
        ->type_name ("NAME")
        ->excludes (state);
    app.add_flag ("--list-presets", options.listPresets, "print the factory sounds, name <tab> description, one per line");
    app.add_option ("--scl", options.scaleFile, "tune the keys to a Scala scale (after --state or --preset)")->type_name ("FILE");
    app.add_option ("--kbm", options.mappingFile, "map the keys by a Scala keyboard mapping (with --scl, or on 12 equal steps)")
        ->type_name ("FILE");
}

void addHowToRender (CLI::App& app, Options& options, OptionTexts& texts)
{
    // Bound to a string so that the text reaches decimalWithin and parseDecimal, not CLI11's own
    // number conversion.
    app.add_option ("--sample-rate", texts.sampleRate, "sample rate in Hz, 8000..384000 (48000)")
        ->type_name ("HZ")
        ->check (decimalWithin (8000.0, 384000.0));
    app.add_option ("--block", options.blockSize, "block size in samples, 1..65536 (512)")
        ->type_name ("N")
        ->check (quietly (CLI::Range (1, 65536)));
    app.add_option ("--channels", options.channels, "1 or 2 (2)")->type_name ("1|2")->check (quietly (CLI::Range (1, 2)));
    app.add_option ("--tail", texts.tail, "seconds rendered after the last note-off (the processor's tail length)")
        ->type_name ("SECONDS")
        ->check (decimalWithin (0.0, std::numeric_limits<double>::infinity()));
    app.add_option ("--format", texts.format, "WAV sample format: f32, s24 or s16 (f32)")
        ->type_name ("f32|s24|s16")
        ->check (quietly (CLI::IsMember (sampleFormats)));
    app.add_option ("--engine", texts.engine, "how the pigs are computed: fast (all together in SIMD lanes; the default) or exact (each by its exact voice)")
        ->type_name ("fast|exact")
        ->check (quietly (CLI::IsMember (std::vector<std::string> { "fast", "exact" })));
    app.add_flag ("--mpe", options.mpe,
                  "play MPE: the lower zone, channel 1 its master and 2 to 16 its members (bend +-48, master +-2), "
                  "after --state and --preset; RPN 6 and RPN 0 in a --midi file act as they stand");
    // Required for a render only, so it is checked after parsing.
    app.add_option ("OUT.wav", options.outputFile, "the WAV file to write (REQUIRED unless --list-presets)");
}

// The texts have passed their checks while the line was parsed.
void takeValues (const CLI::App& app, const OptionTexts& texts, Options& options)
{
    // Counting occurrences, not testing for an empty text, decides whether a name was given.
    if (app.count ("--preset") > 0)
        options.preset = texts.preset;

    parseDecimal (texts.sampleRate, options.sampleRate);

    // Without --tail the optional stays unset, whereas --tail 0 sets it to 0.0, so "no tail" and
    // "the processor's tail" stay distinct.
    if (double tail = 0.0; ! texts.tail.empty() && parseDecimal (texts.tail, tail))
        options.tailSeconds = tail;

    for (const auto& [name, format] : sampleFormats)
        if (name == texts.format)
            options.format = format;

    options.exactVoices = texts.engine == "exact";
}
} // namespace

int bitsPerSample (SampleFormat format) noexcept
{
    // With no default label, a compiler can warn when an enumerator is added without a case; the
    // float format leaves the switch by break.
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
    // These names must match the ones in sampleFormats, so that the summary shows what --format
    // accepts.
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
    OptionTexts texts;

    CLI::App app { "Plays notes through the Borstenharfe processor and writes the sound to a WAV file.",
                   "borstenharfe-render" };
    // Wide enough for "--preset NAME Excludes: --state" beside its text.
    app.get_formatter()->column_width (36);
    // CLI11 keeps references to these fields and strings and fills them during the parse, so texts
    // and result must outlive that call.
    addWhatToPlay (app, result.options, texts);
    addHowToRender (app, result.options, texts);

    try
    {
        // CallForHelp derives from ParseError, so its handler has to come first or --help would
        // end as bad input.
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        return stopWith (0, app.help());
    }
    catch (const CLI::ParseError& e)
    {
        return stopWith (exitBadInput, e.what());
    }

    if (! result.options.listPresets && result.options.outputFile.empty())
        return stopWith (exitBadInput, "OUT.wav is required");

    takeValues (app, texts, result.options);
    result.run = true;
    return result;
}

} // namespace render
