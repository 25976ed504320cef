/*
 * Writes the MPE zones as one XML element and reads them back, all or nothing. Both directions
 * share the attribute names in lowerNames and upperNames, so they cannot drift apart. take()
 * detaches the elements, then read() builds each zone from attributes checked by readWhole(); one
 * bad attribute refuses the whole layout, while an absent one falls back to a default.
 */
#include "engine/MpeStateElement.h"

namespace mpeState
{
namespace
{
const juce::String tag ("MPE");

struct ZoneNames
{
    const char* members;
    const char* memberBend;
    const char* masterBend;
};

const ZoneNames lowerNames { "lowerZone", "lowerMemberBend", "lowerMasterBend" };
const ZoneNames upperNames { "upperZone", "upperMemberBend", "upperMasterBend" };

void write (juce::XmlElement& element, const juce::MPEZone& zone, const ZoneNames& names)
{
    // An inactive zone leaves no attributes, which read() takes as zero members.
    if (! zone.isActive())
        return;
    element.setAttribute (names.members, zone.numMemberChannels);
    element.setAttribute (names.memberBend, zone.perNotePitchbendRange);
    element.setAttribute (names.masterBend, zone.masterPitchbendRange);
}

// A whole number from lowest to highest written plainly; the fallback when the attribute is absent.
std::optional<int> readWhole (const juce::XmlElement& element, const char* name, int lowest, int highest, int fallback)
{
    if (! element.hasAttribute (name))
        return fallback;
    const auto text = element.getStringAttribute (name);
    // The length limit keeps the number well inside an int. "48" passes; "+48", "4.8" and "0048"
    // are refused.
    if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const int value = text.getIntValue();
    return value >= lowest && value <= highest ? std::optional<int> (value) : std::nullopt;
}

std::optional<juce::MPEZone> read (const juce::XmlElement& element, juce::MPEZone::Type type, const ZoneNames& names)
{
    const juce::MPEZone defaults (type);
    const auto members = readWhole (element, names.members, 0, 15, 0);
    const auto memberBend = readWhole (element, names.memberBend, 0, 96, defaults.perNotePitchbendRange);
    const auto masterBend = readWhole (element, names.masterBend, 0, 96, defaults.masterPitchbendRange);
    if (! members || ! memberBend || ! masterBend)
        return std::nullopt;
    // With zero members the zone is inactive and gets the default bends, though any bends written
    // must still be in range.
    return *members > 0 ? juce::MPEZone (type, *members, *memberBend, *masterBend) : defaults;
}
} // namespace

std::unique_ptr<juce::XmlElement> elementFor (const MpeLayout& layout)
{
    if (! layout.isActive())
        return nullptr;
    auto element = std::make_unique<juce::XmlElement> (tag);
    write (*element, layout.lower, lowerNames);
    write (*element, layout.upper, upperNames);
    return element;
}

std::optional<MpeLayout> take (juce::XmlElement& state)
{
    std::unique_ptr<juce::XmlElement> found;
    int count = 0;
    // Passing false detaches the element without deleting it; found then owns it and frees the one
    // before. All are removed even if the layout is refused afterwards.
    while (auto* element = state.getChildByName (tag))
    {
        state.removeChildElement (element, false);
        found.reset (element);
        ++count;
    }

    if (count == 0)
        return MpeLayout {};
    if (count > 1)
        return std::nullopt;

    // Either zone alone may have 15 members, but together 10 and 4 pass while 10 and 5 are
    // refused.
    const auto lower = read (*found, juce::MPEZone::Type::lower, lowerNames);
    const auto upper = read (*found, juce::MPEZone::Type::upper, upperNames);
    if (! lower || ! upper)
        return std::nullopt;
    // Fourteen members between the two zones at most, beside their two masters.
    if (lower->isActive() && upper->isActive() && lower->numMemberChannels + upper->numMemberChannels > 14)
        return std::nullopt;

    MpeLayout layout;
    layout.lower = *lower;
    layout.upper = *upper;
    return layout;
}
} // namespace mpeState
