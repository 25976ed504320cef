/*
 * Checks the built-in sounds: their names and files, the parameter values they cover, that their
 * states load and save back unchanged, and that no two sound nearly alike. For the last,
 * renderPhrase plays one short phrase through the offline renderer and reduces it to a level for
 * each time part and third-octave band, and spectralDistance compares two such sets. A test of its
 * own makes sure that this measure notices a slightly altered copy. Expected parameter values are
 * read from the state's XML, independently of the processor that loads it.
 */
#include "app/FactorySounds.h"
#include "support/ProcessorFixture.h"
#include "tools/render/OfflineRenderer.h"
#include "tools/render/RenderPlan.h"
#include "voices/exact/Svf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace testing_support;

namespace
{
// Both the band filters and the part lengths are worked out for this rate. renderPhrase names no
// rate to the renderer, so what comes back has to be at this one.
constexpr double sampleRate = 48000.0;

// Third-octave bands from 63 Hz to 16 kHz.
constexpr int numBands = 25;
// Three bands make an octave: band 0 lies at 63 Hz, band 3 at 126 Hz and band 24, eight octaves
// up, at 16128 Hz.
float bandCentre (int band) { return 63.0f * std::exp2 (static_cast<float> (band) / 3.0f); }

// A low, a middle and a high note in turn, then the tail, measured in quarter-second parts: a
// spectrum per part, so calls, registers, attack, breathing, release and the stall's tail all show.
const std::vector<std::string> phraseNotes { "36:100:0:0.5", "60:100:0.7:0.5", "84:100:1.4:0.5" };
constexpr double phraseTail = 1.0;
constexpr double partLength = 0.25;
// The last note ends at 1.4 + 0.5 = 1.9 s and the tail adds 1 s. 2.9 s in quarters is 11.6, so the
// twelfth part is only partly filled.
constexpr int numParts = 12; // 2.9 s

// Two sounds closer than this are near-duplicates. Measured: each factory sound against itself
// 6 dB quieter with spike and snout moved by 0.05, 0.05 to 0.47 dB; the closest two factory sounds
// ("Gemischter Stall" and "Echter Stall") 3.1 dB apart.
constexpr float nearDuplicateDistance = 2.5f;

struct Phrase
{
    std::vector<float> levels; // dB per part and band, relative to the mean over all of them
    // Taken from the samples themselves, because the levels are relative and cannot tell a quiet
    // phrase from a loud one.
    float peak = 0.0f;
    bool finite = true;
};

// Renders the phrase with a factory sound (and any --set values on top) through the renderer.
Phrase renderPhrase (const juce::String& sound, std::vector<std::string> settings = {})
{
    render::Options options;
    options.notes = phraseNotes;
    options.preset = sound.toStdString();
    options.settings = std::move (settings);
    options.tailSeconds = phraseTail;
    options.channels = 1;
    options.outputFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("phrase.wav").getFullPathName().toStdString();

    BorstenharfeProcessor processor;
    const auto planned = render::makePlan (options, processor);
    EXPECT_TRUE (planned.ok) << planned.error;

    // The instrument's own resonator as a filter bank, each band a third of an octave wide (Q 4.32).
    std::vector<pig::Svf> bands (numBands);
    // A third-octave band reaches from 2^(-1/6) to 2^(1/6) times its centre, which is 0.2316 of
    // the centre wide, and 1 / 0.2316 gives the Q of 4.32. The filter is handed the reciprocal of
    // Q.
    for (int b = 0; b < numBands; ++b)
        bands[(size_t) b].set (bandCentre (b), 1.0f / 4.32f, (float) sampleRate);

    // Laid out part after part, with 25 bands in each: band 4 of part 3 is at 3 * 25 + 4 = 79.
    std::vector<double> energy (numParts * numBands, 0.0);
    Phrase phrase;
    // Counts on across blocks, so the borders between parts do not depend on the block size.
    juce::int64 position = 0;
    render::renderPlan (planned.plan, processor, [&] (const juce::AudioBuffer<float>& block)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++position)
        {
            const float x = block.getSample (0, i);
            phrase.finite = phrase.finite && std::isfinite (x);
            phrase.peak = std::max (phrase.peak, std::abs (x));
            // A part is 0.25 * 48000 = 12000 samples, so sample 30000 falls into part 2. Whatever
            // comes after the twelfth part is added to the last one, which keeps the index inside
            // the vector.
            const int part = std::min (numParts - 1, (int) (position / (juce::int64) (partLength * sampleRate)));
            for (int b = 0; b < numBands; ++b)
            {
                auto& band = bands[(size_t) b];
                // The band-pass of a state variable filter peaks at 1 / k, so the factor k brings
                // its gain at the centre to one.
                const double y = band.k * band.bandpass (x);
                energy[(size_t) (part * numBands + b)] += y * y;
            }
        }
        return true;
    });

    const double loudest = *std::max_element (energy.begin(), energy.end());
    double mean = 0.0;
    // In a wholly silent phrase the loudest energy is 0 and the floor with it. The added 1.0e-30
    // then keeps the logarithm finite, at -300 dB for every level.
    for (auto e : energy)
    {
        // Bands 60 dB below the loudest count as equally silent.
        const auto level = static_cast<float> (10.0 * std::log10 (std::max (e, loudest * 1.0e-6) + 1.0e-30));
        phrase.levels.push_back (level);
        mean += level;
    }
    // Taking the mean off removes overall loudness: in a copy 6 dB quieter each level and the mean
    // drop by the same 6 dB, and the difference stays put.
    mean /= static_cast<double> (phrase.levels.size());
    for (auto& level : phrase.levels)
        level -= static_cast<float> (mean);
    return phrase;
}

// RMS difference of the two phrases' band levels, in dB.
float spectralDistance (const Phrase& a, const Phrase& b)
{
    // The length comes from a, so b needs as many levels; renderPhrase gives 12 * 25 = 300 each
    // time. If half the levels are 3 dB higher and half 3 dB lower, the result is 3 dB, just above
    // the limit for near-duplicates.
    double sum = 0.0;
    for (size_t i = 0; i < a.levels.size(); ++i)
        sum += (a.levels[i] - b.levels[i]) * (a.levels[i] - b.levels[i]);
    return static_cast<float> (std::sqrt (sum / static_cast<double> (a.levels.size())));
}
} // namespace


// Fetches one parameter value from a state blob's text.
float valueInBlob (const juce::MemoryBlock& blob, const juce::String& id)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    if (xml != nullptr)
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == id)
                return (float) child->getDoubleAttribute ("value");
    // A missing value fails the test but does not stop it, so one run reports all that are
    // missing.
    ADD_FAILURE() << "no value for " << id;
    return 0.0f;
}

// The tests look only at the parameters listed here, so a new one goes unchecked until its ID is
// added.
const char* const parameterIDs[] { "call", "source", "tune", "spike", "age", "rough",
                                   "snout", "breath", "release", "stall", "gain" };

TEST (FactorySounds, TwelveWithGermanNamesDescriptionsAndAsciiFileNames)
{
    const auto& sounds = factorySounds::all();
    ASSERT_EQ (sounds.size(), 12u);

    std::set<juce::String> names, fileNames;
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.name);
        EXPECT_TRUE (sound.name.isNotEmpty());
        EXPECT_LE (sound.name.length(), 24);
        EXPECT_TRUE (sound.description.isNotEmpty());
        EXPECT_FALSE (sound.description.containsAnyOf ("\t\r\n"));
        EXPECT_EQ (sound.fileName, factorySounds::fileNameFor (sound.name));
        EXPECT_TRUE (sound.fileName.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-.")) << sound.fileName;
        // JUCE puts a header of 8 bytes before the XML text, so a state with any content is longer
        // than that.
        EXPECT_GT (sound.state.getSize(), 8u) << "no state file " << sound.fileName;
        // Lookup by name ignores case, so two names that differ only in case would clash; in lower
        // case they fall together and the set comes out too small.
        names.insert (sound.name.toLowerCase());
        fileNames.insert (sound.fileName);
    }
    EXPECT_EQ (names.size(), sounds.size());
    EXPECT_EQ (fileNames.size(), sounds.size());

    // The folder holds exactly their state files, since it is built in and installed as a whole.
    std::set<juce::String> inFolder;
    for (const auto& file : juce::File (BORSTENHARFE_SOURCE_DIR).getChildFile ("resources/werksklaenge")
                                .findChildFiles (juce::File::findFiles, false, "*.state"))
        inFolder.insert (file.getFileName());
    // Comparing whole sets catches both a sound without its file and a stray file without a sound.
    EXPECT_EQ (inFolder, fileNames);
}

TEST (FactorySounds, FileNamesSpellOutUmlautsAndJoinWordsWithHyphens)
{
    // The literals are split where the next letter is a hex digit: in one piece, the f of "ft"
    // would be read as part of the escape before it.
    const std::pair<const char*, const char*> cases[] {
        { "Alter Eber", "alter-eber.state" },
        { "Fernes Geh\xc3\xb6" "ft", "fernes-gehoeft.state" },
        { "Echte Grunzer, roh", "echte-grunzer-roh.state" },
        { "\xc3\x84rger \xc3\xbc" "ber Gr\xc3\xb6\xc3\x9f" "e", "aerger-ueber-groesse.state" },
        { "  Oink--Chor 2 ", "oink-chor-2.state" },
    };
    for (const auto& [name, fileName] : cases)
        EXPECT_EQ (factorySounds::fileNameFor (juce::String::fromUTF8 (name)), fileName) << name;
}

TEST (FactorySounds, FoundByNameInAnyCaseOrByFileName)
{
    const std::pair<const char*, const char*> found[] {
        { "Alter Eber", "Alter Eber" },
        { "alter eber", "Alter Eber" },
        { " ALTER EBER ", "Alter Eber" },
        { "FERNES GEH\xc3\x96" "FT", "Fernes Geh\xc3\xb6" "ft" },
        { "fernes-gehoeft", "Fernes Geh\xc3\xb6" "ft" },
        { "fernes-gehoeft.state", "Fernes Geh\xc3\xb6" "ft" },
    };
    for (const auto& [asked, name] : found)
    {
        const auto* sound = factorySounds::named (juce::String::fromUTF8 (asked));
        ASSERT_NE (sound, nullptr) << asked;
        EXPECT_EQ (sound->name, juce::String::fromUTF8 (name));
    }

    // Part of a name does not count as a match, nor does an underscore in place of the hyphen.
    for (const char* unknown : { "", "Eber", "alter_eber", "Alter Eber 2" })
        EXPECT_EQ (factorySounds::named (unknown), nullptr) << unknown;
}

// Together they show what the instrument can do.
TEST (FactorySounds, CoverEveryCallBothSourcesAndTheExtremes)
{
    std::map<juce::String, std::vector<float>> values;
    for (const auto& sound : factorySounds::all())
        for (const auto* id : parameterIDs)
            values[id].push_back (valueInBlob (sound.state, id));

    auto has = [&values] (const char* id, auto predicate)
    {
        const auto& v = values[id];
        return std::any_of (v.begin(), v.end(), predicate);
    };

    // Comparing floats for equality works here because small whole numbers are exact in a float.
    for (float call : { 0.0f, 1.0f, 2.0f, 3.0f })
        EXPECT_TRUE (has ("call", [call] (float v) { return v == call; })) << "call " << call;
    for (float source : { 0.0f, 1.0f })
        EXPECT_TRUE (has ("source", [source] (float v) { return v == source; })) << "source " << source;
    EXPECT_TRUE (has ("breath", [] (float v) { return v >= 0.5f; })) << "breathing";
    EXPECT_TRUE (has ("release", [] (float v) { return v >= 1.5f; })) << "long release";
    EXPECT_TRUE (has ("release", [] (float v) { return v <= 0.05f; })) << "short release";
    EXPECT_TRUE (has ("stall", [] (float v) { return v == 0.0f; })) << "dry";
    EXPECT_TRUE (has ("stall", [] (float v) { return v >= 0.9f; })) << "far away";
    EXPECT_TRUE (has ("age", [] (float v) { return v <= -0.9f; })) << "piglets";
    EXPECT_TRUE (has ("age", [] (float v) { return v >= 0.9f; })) << "old boars";
}

TEST (FactorySounds, EachLoadsRoundTripsByteForByteAndSounds)
{
    for (const auto& sound : factorySounds::all())
    {
        SCOPED_TRACE (sound.name);
        BorstenharfeProcessor processor;
        EXPECT_FALSE (processor.loadState (sound.state.getData(), (int) sound.state.getSize()).has_value());

        // Checked before the bytes, since a failure here names the parameter, while unequal blobs
        // only show that something differs.
        for (const auto* id : parameterIDs)
            EXPECT_FLOAT_EQ (rawValue (processor, id), valueInBlob (sound.state, id)) << id;
        // The files have to be in exactly the form the processor writes, so a change to the
        // state's format fails here until they are saved anew.
        EXPECT_EQ (saveState (processor), sound.state);

        const auto phrase = renderPhrase (sound.name);
        EXPECT_TRUE (phrase.finite);
        // About -26 dBFS; a nearly silent sound would otherwise go unnoticed.
        EXPECT_GT (phrase.peak, 0.05f);
    }
}

TEST (FactorySounds, NoTwoAreNearDuplicates)
{
    const auto& sounds = factorySounds::all();
    // Each sound is rendered once and kept, since twelve sounds make 66 pairs.
    std::vector<Phrase> phrases;
    for (const auto& sound : sounds)
        phrases.push_back (renderPhrase (sound.name));

    // Levels within a phrase span at most 60 dB, so no distance comes near this starting value.
    float closest = 1000.0f;
    for (size_t i = 0; i < sounds.size(); ++i)
        for (size_t j = i + 1; j < sounds.size(); ++j)
        {
            const float distance = spectralDistance (phrases[i], phrases[j]);
            closest = std::min (closest, distance);
            EXPECT_GE (distance, nearDuplicateDistance) << sounds[i].name << " and " << sounds[j].name;
        }
    RecordProperty ("closestPairDb", juce::String (closest, 2).toStdString());
}

// The check above must catch a copy that differs only in level and small touches.
TEST (FactorySounds, SpectralCheckCatchesANearCopy)
{
    for (const auto& sound : factorySounds::all())
    {
        SCOPED_TRACE (sound.name);
        const auto spike = valueInBlob (sound.state, "spike");
        const auto snout = valueInBlob (sound.state, "snout");
        // Values above 0.5 step down and the others up, so 1.0 becomes 0.95 and 0.0 becomes 0.05,
        // and the move never heads for the nearer end.
        const auto touched = renderPhrase (sound.name, { "gain=-6", "spike=" + std::to_string (spike > 0.5f ? spike - 0.05f : spike + 0.05f),
                                                         "snout=" + std::to_string (snout > 0.5f ? snout - 0.05f : snout + 0.05f) });
        EXPECT_LT (spectralDistance (renderPhrase (sound.name), touched), nearDuplicateDistance);
    }
}
