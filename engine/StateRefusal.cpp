/*
 * Maps each refusal to a fixed English and German text through one table, so both languages stay
 * side by side.
 */
#include "engine/StateRefusal.h"

namespace
{
struct Reason
{
    const char* english;
    const char* german;
};

// In the order of StateRefusal.
constexpr Reason reasons[] = {
    { "not a Borstenharfe state", "Das ist kein gespeicherter Zustand der Borstenharfe." },
    { "a damaged state: its text is cut short or is no XML document",
      "Der Zustand ist beschädigt: Sein Text bricht ab oder ist kein XML-Dokument." },
    { "refused unread: its text could crash or hang the XML parser",
      "Der Zustand wird nicht gelesen: Sein Text könnte das Programm abstürzen oder hängen lassen." },
};

const Reason& reasonFor (StateRefusal refusal)
{
    // The enumerator's number is the row index, unsafeToParse being 2 and so the third row. A new
    // enumerator needs its row at the same position.
    return reasons[static_cast<int> (refusal)];
}
} // namespace

std::string englishReason (StateRefusal refusal)
{
    return reasonFor (refusal).english;
}

std::string germanReason (StateRefusal refusal)
{
    return reasonFor (refusal).german;
}
