#pragma once

#include "tools/render/RenderPlan.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <string>

class BorstenharfeProcessor;

namespace render
{

// Sets the processor up as a host would for this plan: output layout, rate and block size, the
// state and then the --set values, and prepareToPlay last so the first block starts at the set gain.
bool configureProcessor (const Plan& plan, BorstenharfeProcessor& processor);

// Plays the plan through the processor block by block, each message at its exact sample, and hands
// every rendered block to the sink. The last block is shorter when the length is not a whole
// number of blocks. Returns the peak magnitude over all channels.
using BlockSink = std::function<bool (const juce::AudioBuffer<float>& block)>;
using Progress = std::function<void (double fractionDone)>;

struct RenderResult
{
    bool ok = false;
    float peak = 0.0f;
};

RenderResult renderPlan (const Plan& plan, BorstenharfeProcessor& processor, const BlockSink& sink,
                         const Progress& progress = {});

struct FileResult
{
    bool ok = false;
    bool badOutputPath = false; // the target could not be created or replaced, as opposed to a failed write
    std::string error;
    float peak = 0.0f;
};

// Renders into a temporary file beside the target and moves it into place only when complete,
// so a failed render never leaves a partial file.
FileResult renderToWavFile (const Plan& plan, BorstenharfeProcessor& processor, const Progress& progress = {});

} // namespace render
