#pragma once

#include "voices/MpeZones.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// The MPE zones in the state: an "MPE" element inside "BORSTENHARFE", written only while a zone plays,
// with each playing zone's member channels and bend ranges, e.g.
//   <MPE lowerZone="15" lowerMemberBend="48" lowerMasterBend="2"/>
// A state without it plays no zones, so older states and every state saved without MPE load as ever.
namespace mpeState
{
// The element for these zones; null when none plays.
std::unique_ptr<juce::XmlElement> elementFor (const MpeLayout& layout);

// Takes every "MPE" element out of a loaded state (they are not kept as unknown content) and reads
// what they say: no element, no zones; one well-formed element, its zones; anything else (a second
// element, an attribute that is no whole number in range, zones that overlap) nothing, so the zones
// stay as they were.
std::optional<MpeLayout> take (juce::XmlElement& state);
} // namespace mpeState
