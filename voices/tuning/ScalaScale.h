#pragma once

#include "voices/tuning/TuningProblem.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pig
{

// A scale as Scala's .scl files write it: a description, then every degree above the unison 1/1 in
// cents or as a ratio. The last degree is the period at which the scale repeats (usually, but not
// necessarily, the octave 2/1).
struct ScalaScale
{
    std::string description; // the file's own bytes
    std::vector<double> cents; // degrees 1..n; cents.back() is the period
};

// Reads a .scl text. Comments ("!" lines) and anything after a value on its line are skipped;
// blank lines between degrees too.
std::optional<TuningProblem> readScalaScale (std::string_view text, ScalaScale& scale);

} // namespace pig
