/*
 * Works out each key's pitch in two steps: the mapping turns a key into a degree and a repetition,
 * and the scale turns those into cents above the middle key. tuningOf then shifts all keys
 * together so that the reference key lands on its frequency.
 */
#include "voices/tuning/ScalaTuning.h"

#include "voices/tuning/ScalaText.h"

#include <cmath>

namespace pig
{
namespace
{
using scala_text::floorDivide;

// A degree of the scale counted from its 1/1, through as many periods as it takes.
double centsOfDegree (const ScalaScale& scale, int64_t degree) noexcept
{
    const auto size = static_cast<int64_t> (scale.cents.size());
    // Rounding down keeps step within 0..size-1 below the 1/1 too: in twelve equal steps, degree
    // -1 gives period -1 and step 11, so 1100 - 1200 = -100 cents.
    const auto periods = floorDivide (degree, size);
    const auto step = degree - periods * size;
    return (step == 0 ? 0.0 : scale.cents[static_cast<size_t> (step - 1)]) + static_cast<double> (periods) * scale.cents.back();
}

// The key's pitch above the scale's 1/1 at the middle key, in cents.
bool centsOfKey (const ScalaScale& scale, const KeyboardMapping& mapping, int32_t key, double& cents) noexcept
{
    int64_t degree = 0, repetition = 0;
    if (! mapping.degreeOf (key, degree, repetition))
        return false;

    // The octave degree may exceed the scale's size; with twelve equal steps, 24 makes each
    // repetition 2400 cents.
    const double repeat = mapping.mapSize == 0 ? 0.0
                          : mapping.octaveDegree == 0 ? scale.cents.back()
                                                      : centsOfDegree (scale, mapping.octaveDegree);
    cents = centsOfDegree (scale, degree) + static_cast<double> (repetition) * repeat;
    return true;
}
} // namespace

ScalaScale twelveToneEqualScale()
{
    ScalaScale scale;
    scale.description = "12 equal";
    for (int step = 1; step <= 12; ++step)
        scale.cents.push_back (100.0 * step);
    return scale;
}

KeyTuning tuningOf (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    KeyTuning tuning {};
    double referenceCents = 0.0;
    // The empty scale is tested first, as centsOfDegree divides by its size. The reference key
    // need not lie within first..last: it can set the pitch without sounding itself.
    if (scale.cents.empty() || ! centsOfKey (scale, mapping, mapping.referenceKey, referenceCents)
        || ! (mapping.referenceFrequency > 0.0))
        return tuning; // nothing sounds; the readers never give such a scale or mapping

    // Semitones on the MIDI scale, where 440 Hz is 69; the default reference frequency gives 60.
    const double referencePitch = 69.0 + 12.0 * std::log2 (mapping.referenceFrequency / 440.0);
    for (int32_t key = 0; key < KeyTuning::numKeys; ++key)
    {
        double cents = 0.0;
        if (key < mapping.firstKey || key > mapping.lastKey || ! centsOfKey (scale, mapping, key, cents))
            continue;

        // Only the distance from the reference key counts: with both defaults, key 61 is 100 cents
        // above it and gets 60 + 1 = 61.
        const double pitch = referencePitch + (cents - referenceCents) / 100.0;
        // Written as a negated range so that a NaN pitch is left out as well.
        if (! (pitch >= lowestKeyPitch && pitch <= highestKeyPitch))
            continue;

        tuning.pitch[key] = static_cast<float> (pitch);
        tuning.sounds[key] = true;
    }
    return tuning;
}

} // namespace pig
