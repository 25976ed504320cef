/*
 * Measures what 32 held voices cost per voice-sample, once with the exact voices run one after the
 * other and once with a VoiceBank on a chosen SIMD target. Both benchmarks build the same Chord,
 * start voice i with the same key and velocity, and clear and refill the stereo buffers in each
 * iteration, so their times compare directly. A static initialiser registers them for the targets
 * that can run here. The forced target is process-wide state, so the code that sets one puts it
 * back to 0.
 */
#include "bench/voices/StandInRecordings.h"
#include "voices/bank/BankKernel.h"
#include "voices/bank/VoiceBank.h"
#include "voices/exact/CallShape.h"
#include "voices/exact/SampleVoice.h"
#include "voices/exact/Voice.h"

#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr float outputRate = 48000.0f;
constexpr int blockSize = 512;
constexpr int numVoices = 32;

int chordNote (int i) { return 30 + 2 * i; }
// Voice 0 gets 0.5 left and 0.3 right, voice 31 gets 0.314 and 0.486; the two gains of a voice add
// up to 0.8.
float leftGain (int i) { return 0.5f - 0.006f * static_cast<float> (i); }
float rightGain (int i) { return 0.3f + 0.006f * static_cast<float> (i); }

// A 32-note chord held at 48 kHz, as the processor holds it: controls handed over every block,
// every voice panned into a stereo block. Recorded pigs play the stand-ins for the recordings.
struct Chord
{
    // The regions in shared point into these samples, so the recordings must live as long as any
    // voice that plays them.
    std::unique_ptr<pig::bench::Recording> grunt = pig::bench::gruntLike();
    std::unique_ptr<pig::bench::Recording> squeal = pig::bench::squealLike();
    pig::SharedControls shared;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);

    explicit Chord (bool recorded)
    {
        shared.grunt = grunt->region;
        shared.oink = pig::bench::oinkOf (*grunt);
        shared.squeal = squeal->region;
        shared.useRecordings = recorded;
        // Denormals are flushed during every block of the processor.
        _MM_SET_FLUSH_ZERO_MODE (_MM_FLUSH_ZERO_ON);
        // Both modes belong to the calling thread and outlast the Chord, so it has to be built on
        // the thread that renders.
        _MM_SET_DENORMALS_ZERO_MODE (_MM_DENORMALS_ZERO_ON);
    }

    // Each key's call by its register ("Nach Alter").
    int regionIndexFor (int note) const { return pig::callForKey (0, note) - pig::grunt; }
    // Index 0 is the grunt, 1 the oink, and whatever else falls to the squeal. The result refers
    // into shared and the voices are started with its address, so the Chord is declared before
    // them and destroyed after them.
    const pig::SampleRegion& regionFor (int note) const
    {
        const int index = regionIndexFor (note);
        return index == 0 ? shared.grunt : (index == 1 ? shared.oink : shared.squeal);
    }
};

void countVoiceSamples (benchmark::State& state)
{
    // A thousand iterations make 1000 * 512 * 32 = 16,384,000 voice-samples; if they take 0.08 s,
    // the counter reads about 4.9n.
    const auto voiceSamples = static_cast<double> (state.iterations()) * blockSize * numVoices;
    // "5.1n" is 5.1 ns of one core per voice-sample.
    state.counters["time_per_voice_sample"] =
        benchmark::Counter (voiceSamples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Serves Voice and SampleVoice alike. The controls are copied once per block, and the samples are
// added to the buffers, so the caller must zero them first.
template <typename Generator>
void renderInto (Generator& generator, const pig::SharedControls& shared, Chord& chord, int i)
{
    generator.controls = shared.controls;
    generator.modWheel = shared.modWheel;
    for (int n = 0; n < blockSize; ++n)
    {
        const float s = generator.nextSample();
        chord.left[static_cast<size_t> (n)] += leftGain (i) * s;
        chord.right[static_cast<size_t> (n)] += rightGain (i) * s;
    }
}

// The exact voices, one after the other.
void exactChord (benchmark::State& state, bool recorded)
{
    Chord chord (recorded);
    std::vector<std::unique_ptr<pig::Voice>> synths;
    std::vector<std::unique_ptr<pig::SampleVoice>> samples;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto velocity = 100.0f / 127.0f;
        if (recorded)
        {
            samples.push_back (std::make_unique<pig::SampleVoice>());
            // The last argument runs from 77 to 108, one number per voice, and bankChord passes
            // the same ones.
            samples.back()->start (chord.shared.controls, 0.0f, &chord.regionFor (chordNote (i)), chordNote (i), velocity,
                                   0.0f, outputRate, 77u + static_cast<uint32_t> (i));
        }
        else
        {
            synths.push_back (std::make_unique<pig::Voice>());
            synths.back()->start (chord.shared.controls, 0.0f, chordNote (i), velocity, 0.0f, outputRate,
                                  77u + static_cast<uint32_t> (i));
        }
    }

    for (auto _ : state)
    {
        std::fill (chord.left.begin(), chord.left.end(), 0.0f);
        std::fill (chord.right.begin(), chord.right.end(), 0.0f);
        for (int i = 0; i < numVoices; ++i)
        {
            if (recorded)
                renderInto (*samples[static_cast<size_t> (i)], chord.shared, chord, i);
            else
                renderInto (*synths[static_cast<size_t> (i)], chord.shared, chord, i);
        }
        benchmark::DoNotOptimize (chord.left.data());
        benchmark::ClobberMemory();
    }
    countVoiceSamples (state);
}

// The voice bank on one SIMD target, or (target 0) on those the engine dispatches to unforced.
void bankChord (benchmark::State& state, bool recorded, int64_t target)
{
    // Has to come before the bank is used, or Highway would dispatch to whatever target was chosen
    // earlier; 0 lifts the restriction.
    hwy::SetSupportedTargetsForTest (target);
    Chord chord (recorded);
    auto bank = std::make_unique<pig::VoiceBank>();
    bank->setRecordings (chord.shared);
    bank->setSampleRate (outputRate);
    for (int i = 0; i < numVoices; ++i)
    {
        const auto velocity = 100.0f / 127.0f;
        if (recorded)
        {
            auto voice = std::make_unique<pig::SampleVoice>();
            voice->start (chord.shared.controls, 0.0f, &chord.regionFor (chordNote (i)), chordNote (i), velocity, 0.0f,
                          outputRate, 77u + static_cast<uint32_t> (i));
            // The exact voice only starts the note and is destroyed at the end of this pass, so
            // the bank must take what it needs during the call. It gets the region as an index,
            // not as an address.
            bank->startSample (i, *voice, chord.regionIndexFor (chordNote (i)), leftGain (i), rightGain (i));
        }
        else
        {
            pig::Voice voice;
            voice.start (chord.shared.controls, 0.0f, chordNote (i), velocity, 0.0f, outputRate, 77u + static_cast<uint32_t> (i));
            bank->startSynthetic (i, voice, leftGain (i), rightGain (i));
        }
    }

    for (auto _ : state)
    {
        std::fill (chord.left.begin(), chord.left.end(), 0.0f);
        std::fill (chord.right.begin(), chord.right.end(), 0.0f);
        bank->render (chord.shared.controls, chord.shared.modWheel, chord.left.data(), chord.right.data(), blockSize);
        benchmark::DoNotOptimize (chord.left.data());
        benchmark::ClobberMemory();
    }
    hwy::SetSupportedTargetsForTest (0);
    countVoiceSamples (state);
}

// One benchmark per SIMD target this processor runs and one for what the engine dispatches, beside
// the exact voices.
const bool registered = [] {
    // Runs during static initialisation, because the list of usable targets is known only at run
    // time and can't be written out as BENCHMARK lines.
    for (const bool recorded : { false, true })
    {
        const std::string kind = recorded ? "recorded" : "synthetic";
        benchmark::RegisterBenchmark (("chord32_exact/" + kind).c_str(), exactChord, recorded);
        for (const int64_t target : hwy::SupportedAndGeneratedTargets())
        {
            hwy::SetSupportedTargetsForTest (target);
            // A target for which the kernel reports no lanes gets no benchmark. The restriction is
            // lifted right after asking, or the check for the dispatched benchmark below would
            // still see the last target tried.
            const bool runs = pig::bank::vectorLanes() > 0;
            hwy::SetSupportedTargetsForTest (0);
            if (runs)
                benchmark::RegisterBenchmark (("chord32_bank/" + kind + "/" + hwy::TargetName (target)).c_str(),
                                              bankChord, recorded, target);
        }
        if (pig::bank::vectorLanes() > 0)
            benchmark::RegisterBenchmark (("chord32_bank/" + kind + "/dispatched").c_str(), bankChord, recorded, int64_t { 0 });
    }
    return true;
}();

} // namespace
