/*
 * Checks the options against the files and the processor and gathers what a render needs into a
 * Plan. makePlan runs the steps in a fixed order; a step reports trouble as a Failure whose text
 * becomes the error, and the first one ends the work. Notes and MIDI files both become
 * TimedMessages with times turned from seconds to samples, so the sample rate must be in the plan
 * before they are added. Once everything is loaded the messages are sorted, and the last of them
 * gives the length of the render.
 */
#include "tools/render/RenderPlan.h"

#include "app/FactorySounds.h"
#include "engine/BorstenharfeProcessor.h"
#include "voices/tuning/KeyboardMapping.h"
#include "voices/tuning/ScalaScale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace render
{
namespace
{
constexpr int noteOffFirst = 0;   // a key released and struck again at one sample must sound again
constexpr int notesInOrder = 1;
constexpr int emptyNoteOffLast = 2; // a note of length 0 still starts before it stops

// Helpers return this in an optional, where an empty one means success, so a caller enters its if
// only on an error.
struct Failure
{
    std::string text;
};

bool parseNumber (const std::string& text, double& value)
{
    std::istringstream stream (text);
    stream.imbue (std::locale::classic());
    stream >> value;
    // The whole text has to be used up: "1.5s" and "1,5" both stop early and are refused.
    return ! text.empty() && stream && stream.eof() && std::isfinite (value);
}

bool parseInteger (const std::string& text, int& value)
{
    double number = 0.0;
    // The limit of 1.0e9 keeps the cast below within int. A text such as "6e1" counts as whole and
    // gives 60.
    if (! parseNumber (text, number) || number != std::floor (number) || std::abs (number) > 1.0e9)
        return false;
    value = static_cast<int> (number);
    return true;
}

juce::File resolve (const std::string& path)
{
    // getChildFile takes an absolute path as it is, so only relative ones depend on the working
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

juce::int64 toSample (double seconds, double sampleRate)
{
    return static_cast<juce::int64> (std::llround (seconds * sampleRate));
}

std::vector<std::string> splitFields (const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string::size_type begin = 0;
    for (;;)
    {
        const auto end = text.find (separator, begin);
        // Empty fields are kept: "60::2" gives "60", "" and "2", which lets addNote use its
        // default for the middle one. There is at least one field even for an empty text, so
        // fields[0] exists.
        fields.push_back (text.substr (begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            return fields;
        begin = end + 1;
    }
}

std::optional<Failure> addNote (const std::string& noteText, Plan& plan)
{
    const auto bad = [&noteText] (const std::string& why) { return Failure { "--note " + noteText + ": " + why }; };
    const auto fields = splitFields (noteText, ':');
    if (fields.size() > 4)
        return bad ("expected N[:VEL[:START[:LENGTH]]]");

    int note = 0;
    if (! parseInteger (fields[0], note))
        return bad ("note '" + fields[0] + "' is not a whole number");
    if (note < 0 || note > 127)
        return bad ("note " + fields[0] + " outside 0..127");

    int velocity = 100;
    if (fields.size() > 1 && ! fields[1].empty())
    {
        if (! parseInteger (fields[1], velocity))
            return bad ("velocity '" + fields[1] + "' is not a whole number");
        if (velocity < 1 || velocity > 127)
            return bad ("velocity " + fields[1] + " outside 1..127");
    }

    double start = 0.0;
    if (fields.size() > 2 && ! fields[2].empty())
    {
        if (! parseNumber (fields[2], start))
            return bad ("start '" + fields[2] + "' is not a number");
        if (start < 0.0)
            return bad ("start " + fields[2] + " is negative");
    }

    double length = 1.0;
    if (fields.size() > 3 && ! fields[3].empty())
    {
        if (! parseNumber (fields[3], length))
            return bad ("length '" + fields[3] + "' is not a number");
        if (length < 0.0)
            return bad ("length " + fields[3] + " is negative");
    }

    const auto on = toSample (start, plan.sampleRate);
    // The end is rounded once from start + length, so two separate rounding errors cannot add up.
    const auto off = toSample (start + length, plan.sampleRate);
    // The byte velocity, so the voices get VEL / 127 exactly as from a keyboard.
    plan.messages.push_back ({ on, notesInOrder, juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)) });
    // Notes 60:100:0:1 and 60:100:1:1 at 48000 Hz meet at sample 48000, where the first one's
    // note-off has priority 0 and goes before the second's note-on with 1. A length of 0, or one
    // that rounds to no samples, gives off == on and priority 2, so the note-off follows its own
    // note-on.
    plan.messages.push_back ({ off, off > on ? noteOffFirst : emptyNoteOffLast, juce::MidiMessage::noteOff (1, note) });
    ++plan.numNotes;
    return {};
}

std::optional<Failure> addMidiFile (const std::string& path, Plan& plan)
{
    const auto bad = [&path] (const std::string& why) { return Failure { "--midi " + path + ": " + why }; };
    const auto file = resolve (path);
    if (! file.existsAsFile())
        return bad ("no such file");

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return bad ("cannot read it");

    juce::MidiFile midiFile;
    // Unended notes get their note-offs at the end of their track.
    if (! midiFile.readFrom (stream, true) || midiFile.getNumTracks() == 0 || midiFile.getTimeFormat() == 0)
        return bad ("not a Standard MIDI File");

    // Replaces the tick timestamps with seconds, tempo changes included, which toSample below
    // expects.
    midiFile.convertTimestampTicksToSeconds();

    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* event : *midiFile.getTrack (t))
        {
            const auto& message = event->message;
            // Of the messages without a channel only SysEx (tuning messages among them) is played.
            if (message.isMetaEvent() || (message.getChannel() == 0 && ! message.isSysEx()))
                continue;

            const double seconds = message.getTimeStamp();
            if (! std::isfinite (seconds) || seconds < 0.0)
                return bad ("an event has no valid time");

            // isNoteOff also accepts a note-on with velocity 0, so such a message sorts with the
            // releases, and isNoteOn leaves it out of the count.
            plan.messages.push_back ({ toSample (seconds, plan.sampleRate),
                                       message.isNoteOff() ? noteOffFirst : notesInOrder, message });
            if (message.isNoteOn())
                ++plan.numNotes;
        }

    return {};
}

std::optional<Failure> addParameterValue (const std::string& setting, BorstenharfeProcessor& processor, Plan& plan)
{
    const auto bad = [&setting] (const std::string& why) { return Failure { "--set " + setting + ": " + why }; };
    // Splits at the first equals sign; a second one stays in the value and makes it fail as a
    // number.
    const auto equals = setting.find ('=');
    if (equals == std::string::npos)
        return bad ("expected ID=VALUE");

    const auto id = setting.substr (0, equals);
    const auto valueText = setting.substr (equals + 1);
    auto* parameter = processor.parameterState.getParameter (juce::String (id));
    if (parameter == nullptr)
        return bad ("unknown parameter ID '" + id + "'");

    double value = 0.0;
    if (! parseNumber (valueText, value))
        return bad ("value '" + valueText + "' is not a number");

    const auto range = parameter->getNormalisableRange();
    const auto rangeText = juce::String (range.start) + ".." + juce::String (range.end);
    if (value < range.start || value > range.end)
        return bad ("value " + valueText + " outside " + rangeText.toStdString());

    // A choice is set by its index, so a fraction has no meaning: 2 can pass but 2.5 is refused.
    // Other parameter types skip this test.
    if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr && value != std::floor (value))
        return bad ("value " + valueText + " is not one of the choices " + rangeText.toStdString());

    plan.parameterValues.emplace_back (juce::String (id), static_cast<float> (value));
    return {};
}

std::optional<Failure> loadState (const std::string& path, Plan& plan)
{
    const auto bad = [&path] (const std::string& why) { return Failure { "--state " + path + ": " + why }; };
    const auto file = resolve (path);
    if (! file.existsAsFile())
        return bad ("no such file");

    juce::MemoryBlock blob;
    if (! file.loadFileAsData (blob))
        return bad ("cannot read it");

    // The processor's own screening, as it will load the state: a state it would refuse is an error here.
    if (blob.getSize() > static_cast<size_t> (std::numeric_limits<int>::max()))
        return bad (englishReason (StateRefusal::notThisInstrument));
    // screenState takes the size as an int, and the size test above makes the cast lossless.
    if (const auto refusal = BorstenharfeProcessor::screenState (blob.getData(), static_cast<int> (blob.getSize())).refusal)
        return bad (englishReason (*refusal));

    plan.state = std::move (blob);
    return {};
}

std::optional<Failure> loadPreset (const std::string& name, Plan& plan)
{
    const auto* sound = factorySounds::named (juce::String::fromUTF8 (name.c_str()));
    if (sound == nullptr)
        return Failure { "--preset " + name + ": no factory sound of that name; one of: "
                         + factorySounds::listOfNames().toStdString() };

    // Fills the same field as --state; parsing the options rejects the two together, so neither
    // overwrites the other.
    plan.state = sound->state;
    return {};
}

// A .scl or .kbm file, read and checked as the processor will read it.
template <typename Parsed, typename Reader>
std::optional<Failure> loadTuningFile (const char* option, const std::string& path, Reader read, std::optional<TuningFile>& loaded)
{
    const auto bad = [&] (const std::string& why) { return Failure { std::string (option) + " " + path + ": " + why }; };
    const auto file = resolve (path);
    if (! file.existsAsFile())
        return bad ("no such file");
    // Tested before loading, so an oversized file is not read into memory.
    if (file.getSize() > pig::largestTuningFile)
        return bad (pig::englishReason ({ pig::TuningProblem::Kind::fileTooLarge }));

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return bad ("cannot read it");

    TuningFile tuningFile { std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()), file.getFileName() };

    // Parsing serves only as a check: the parsed object is dropped, and configureProcessor later
    // hands the raw bytes to the processor's own tuning.
    Parsed parsed;
    if (const auto problem = read (tuningFile.bytes, parsed))
        return bad ((problem->line > 0 ? "line " + std::to_string (problem->line) + ": " : std::string())
                    + pig::englishReason (*problem));

    loaded = std::move (tuningFile);
    return {};
}

std::optional<Failure> checkOutput (const std::string& path, Plan& plan)
{
    // Looks without creating anything, so a bad path is reported before any sample is rendered;
    // renderToWavFile still handles a path that fails later.
    plan.outputFile = resolve (path);
    if (plan.outputFile.isDirectory())
        return Failure { "OUT.wav " + path + ": is a directory" };
    if (! plan.outputFile.getParentDirectory().isDirectory())
        return Failure { "OUT.wav " + path + ": no such directory" };
    // The directory needs write access too, because the temporary file is made beside the target.
    if (! plan.outputFile.getParentDirectory().hasWriteAccess()
        || (plan.outputFile.exists() && ! plan.outputFile.hasWriteAccess()))
        return Failure { "OUT.wav " + path + ": not writable" };
    return {};
}
} // namespace

PlanResult makePlan (const Options& options, BorstenharfeProcessor& processor)
{
    PlanResult result;
    auto& plan = result.plan;
    plan.sampleRate = options.sampleRate;
    plan.blockSize = options.blockSize;
    plan.channels = options.channels;
    plan.format = options.format;
    plan.exactVoices = options.exactVoices;
    plan.mpe = options.mpe;

    // Returns a copy of result with ok still false; the plan in it may be half filled and is not
    // to be rendered.
    auto fail = [&result] (Failure failure)
    {
        result.error = std::move (failure.text);
        return result;
    };

    if (options.notes.empty() && options.midiFile.empty())
        return fail ({ "nothing to play: give --note or --midi" });

    for (const auto& noteText : options.notes)
        if (auto failure = addNote (noteText, plan))
            return fail (*failure);

    if (! options.midiFile.empty())
        if (auto failure = addMidiFile (options.midiFile, plan))
            return fail (*failure);

    if (! options.stateFile.empty())
        if (auto failure = loadState (options.stateFile, plan))
            return fail (*failure);

    if (options.preset)
        if (auto failure = loadPreset (*options.preset, plan))
            return fail (*failure);

    for (const auto& setting : options.settings)
        if (auto failure = addParameterValue (setting, processor, plan))
            return fail (*failure);

    if (! options.scaleFile.empty())
        if (auto failure = loadTuningFile<pig::ScalaScale> ("--scl", options.scaleFile, pig::readScalaScale, plan.scale))
            return fail (*failure);

    if (! options.mappingFile.empty())
        if (auto failure = loadTuningFile<pig::KeyboardMapping> ("--kbm", options.mappingFile, pig::readKeyboardMapping, plan.mapping))
            return fail (*failure);

    if (auto failure = checkOutput (options.outputFile, plan))
        return fail (*failure);

    // The sort is stable, so messages with equal sample and priority keep their order of arrival:
    // --note options as typed, then the MIDI file track by track. renderPlan depends on the order
    // by sample, as it walks the list once.
    std::stable_sort (plan.messages.begin(), plan.messages.end(), [] (const TimedMessage& a, const TimedMessage& b)
                      { return a.sample != b.sample ? a.sample < b.sample : a.priority < b.priority; });

    // A MIDI file may hold no playable event, so the list can be empty even though something was
    // given to play.
    const juce::int64 lastMessage = plan.messages.empty() ? 0 : plan.messages.back().sample;
    const double tail = options.tailSeconds.value_or (processor.getTailLengthSeconds());
    // For a last message at sample 48000 and a tail of 2 s at 48000 Hz the length is 48000 + 96000
    // = 144000 samples.
    plan.totalSamples = lastMessage + toSample (tail, plan.sampleRate);

    result.ok = true;
    return result;
}

} // namespace render
