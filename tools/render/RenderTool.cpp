/*
 * Runs the whole command: parse the arguments, make a plan, render it to a file and print one
 * summary line. A stage starts only if the one before succeeded; failures go to err with a
 * non-zero exit code, normal results to out. One processor first answers the plan's questions and
 * then renders it, while the renderer's progress callback feeds a ProgressBar on err.
 */
#include "tools/render/RenderTool.h"

#include "app/FactorySounds.h"
#include "engine/BorstenharfeProcessor.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderPlan.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace render
{
namespace
{
constexpr const char* programName = "borstenharfe-render";

// Draws nothing for short renders; afterwards redraws at most ten times a second.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled) : err (stream), enabled (enabled) {}

    ~ProgressBar()
    {
        // The blanks cover the longest line: 1 + 40 + 2 for the bar and its brackets, 3 for "100"
        // and 2 for " %" make 48, which is width + 8.
        if (drawn)
            err << '\r' << std::string (width + 8, ' ') << '\r' << std::flush;
    }

    void update (double fraction)
    {
        if (! enabled)
            return;

        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - started < 400.0 || now - lastDrawn < 100.0)
            return;

        lastDrawn = now;
        drawn = true;
        const int filled = juce::jlimit (0, width, static_cast<int> (fraction * width));
        err << '\r' << '[' << std::string (static_cast<size_t> (filled), '#')
            << std::string (static_cast<size_t> (width - filled), '-') << "] " << static_cast<int> (fraction * 100.0)
            << " %" << std::flush;
    }

private:
    static constexpr int width = 40;
    std::ostream& err;
    bool enabled;
    bool drawn = false;
    double started = juce::Time::getMillisecondCounterHiRes();
    double lastDrawn = 0.0;
};

std::string summary (const Plan& plan, float peak)
{
    const double seconds = static_cast<double> (plan.totalSamples) / plan.sampleRate;
    // Silence would be minus infinity, so the floor of -200 gives it a printable number; a peak of
    // 0.5 shows as -6.0.
    const double peakDb = juce::Decibels::gainToDecibels (static_cast<double> (peak), -200.0);
    char text[512];
    std::snprintf (text, sizeof (text), "%s: %.3f s (%lld frames at %g Hz, %d ch, %s), peak %.4f (%.1f dBFS), %d note%s",
                   plan.outputFile.getFileName().toRawUTF8(), seconds, static_cast<long long> (plan.totalSamples),
                   plan.sampleRate, plan.channels, formatName (plan.format), static_cast<double> (peak), peakDb,
                   plan.numNotes, plan.numNotes == 1 ? "" : "s");
    return text;
}
} // namespace

int runRenderTool (int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool showProgress)
{
    const auto commandLine = parseCommandLine (argc, argv);
    if (! commandLine.run)
    {
        if (commandLine.exitCode == 0)
            out << commandLine.message << '\n';
        else
            err << programName << ": error: " << commandLine.message << '\n';
        return commandLine.exitCode;
    }

    // Comes before the plan is made, because makePlan refuses options without notes or a MIDI
    // file.
    if (commandLine.options.listPresets)
    {
        for (const auto& sound : factorySounds::all())
            out << sound.name << '\t' << sound.description << '\n';
        return 0;
    }

    BorstenharfeProcessor processor;
    const auto planned = makePlan (commandLine.options, processor);
    if (! planned.ok)
    {
        err << programName << ": error: " << planned.error << '\n';
        return exitBadInput;
    }

    // Declared outside the block below, whose end destroys the bar and so wipes it before an error
    // or the summary is printed.
    FileResult written;
    {
        ProgressBar bar (err, showProgress);
        written = renderToWavFile (planned.plan, processor, [&bar] (double fraction) { bar.update (fraction); });
    }

    if (! written.ok)
    {
        err << programName << ": error: " << written.error << '\n';
        // An output path that cannot be used counts as bad input and gives 2; a render or write
        // that fails gives 1.
        return written.badOutputPath ? exitBadInput : 1;
    }

    out << summary (planned.plan, written.peak) << '\n';
    return 0;
}

} // namespace render
