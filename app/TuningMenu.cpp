/*
 * Builds the menu afresh from the tuning it is given: first disabled lines that tell the current
 * state, then the commands. It changes nothing itself; the item IDs from the header tell the
 * caller what was chosen.
 */
#include "app/TuningMenu.h"

namespace tuningMenu
{
juce::PopupMenu create (const LoadedTuning& tuning)
{
    const auto utf8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    juce::PopupMenu menu;

    if (tuning.hasScale())
        menu.addItem (scaleShown, utf8 (u8"Skala: ") + tuning.scaleDescription(), false);
    else
        menu.addItem (scaleShown, utf8 (u8"Skala: 12 gleiche Stufen je Oktave"), false);
    if (tuning.hasMapping())
        menu.addItem (mappingShown, utf8 (u8"Tastenbelegung: ") + tuning.mappingFileName(), false);
    if (const int retuned = tuning.numKeysRetunedByMidi(); retuned > 0)
        menu.addItem (retunedShown, utf8 (u8"Per MIDI umgestimmt: ") + juce::String (retuned) + (retuned == 1 ? " Taste" : " Tasten"), false);

    menu.addSeparator();
    menu.addItem (loadScale, utf8 (u8"Skala laden (.scl)..."));
    menu.addItem (loadMapping, utf8 (u8"Tastenbelegung laden (.kbm)..."));
    menu.addSeparator();
    // While equal temperament is in force the item is ticked and cannot be chosen; otherwise it is
    // enabled and unticked.
    const bool equal = tuning.isEqualTemperament();
    menu.addItem (equalTemperament, utf8 (u8"Gleichstufige Stimmung"), ! equal, equal);
    return menu;
}
} // namespace tuningMenu
