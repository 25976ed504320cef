#pragma once

#include <optional>
#include <string>
#include <vector>

namespace render
{

enum class SampleFormat
{
    float32,
    int24,
    int16
};

// The command line as given, checked only for form and plain numeric ranges; what needs the
// processor (parameter IDs and ranges, notes, files) is checked when the plan is made.
struct Options
{
    std::vector<std::string> notes;    // each N[:VEL[:START[:LENGTH]]]
    std::string midiFile;
    std::vector<std::string> settings; // each ID=VALUE
    std::string stateFile;
    std::optional<std::string> preset; // a factory sound's name
    std::string scaleFile;             // a Scala scale (.scl), applied after the state
    std::string mappingFile;           // a Scala keyboard mapping (.kbm), likewise
    bool listPresets = false;          // print the factory sounds instead of rendering
    double sampleRate = 48000.0;
    int blockSize = 512;
    int channels = 2;
    std::optional<double> tailSeconds; // unset: the processor's own tail length
    SampleFormat format = SampleFormat::float32;
    bool exactVoices = false; // --engine exact: every pig by its exact voice, one after the other
    bool mpe = false;         // --mpe: the lower MPE zone with all 15 member channels
    std::string outputFile;
};

struct CommandLine
{
    bool run = false;     // false: stop at once with exitCode, printing message
    int exitCode = 0;     // 0 after --help, 2 after a bad argument
    std::string message;  // the help text, or a one-line error naming the bad argument
    Options options;
};

inline constexpr int exitBadInput = 2;

CommandLine parseCommandLine (int argc, const char* const* argv);

int bitsPerSample (SampleFormat format) noexcept;
const char* formatName (SampleFormat format) noexcept;

} // namespace render
