#include "engine/StateRefusal.h"

std::string englishReason (StateRefusal refusal)
{
    switch (refusal)
    {
        case StateRefusal::notThisInstrument: return "not a Borstenharfe state";
        case StateRefusal::damaged: return "a damaged state: its text is cut short or is no XML document";
        case StateRefusal::unsafeToParse: return "refused unread: its text could crash or hang the XML parser";
    }
    return {};
}

std::string germanReason (StateRefusal refusal)
{
    switch (refusal)
    {
        case StateRefusal::notThisInstrument: return "Das ist kein gespeicherter Zustand der Borstenharfe.";
        case StateRefusal::damaged: return "Der Zustand ist beschädigt: Sein Text bricht ab oder ist kein XML-Dokument.";
        case StateRefusal::unsafeToParse: return "Der Zustand wird nicht gelesen: Sein Text könnte das Programm abstürzen oder hängen lassen.";
    }
    return {};
}
