#pragma once

#include "voices/tuning/KeyTuning.h"
#include "voices/tuning/KeyboardMapping.h"
#include "voices/tuning/ScalaScale.h"

namespace pig
{

// Twelve equal steps to the octave: the scale a keyboard mapping alone is applied to.
ScalaScale twelveToneEqualScale();

// Every key's pitch from a scale and a keyboard mapping (a default-constructed mapping: key 60 is
// the scale's 1/1 at 261.6256 Hz and each key up or down the next degree). Keys that are unmapped,
// outside the mapping's range or tuned beyond lowestKeyPitch..highestKeyPitch do not sound.
KeyTuning tuningOf (const ScalaScale& scale, const KeyboardMapping& mapping);

} // namespace pig
