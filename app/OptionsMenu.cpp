/*
 * Builds the Options menu and loads the factory sound chosen from it. create numbers the sounds
 * upwards from firstFactorySound in the order of factorySounds::all(), and loadFactorySound
 * subtracts that base to find the sound again, so both must use the same list.
 */
#include "app/OptionsMenu.h"

#include "app/FactorySounds.h"
#include "app/StateFile.h"
#include "app/TuningMenu.h"
#include "engine/BorstenharfeProcessor.h"

namespace optionsMenu
{
juce::PopupMenu create (juce::AudioProcessor* processor)
{
    juce::PopupMenu menu;
    menu.addItem (audioSettings, TRANS ("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem (saveState, TRANS ("Save current state..."));
    menu.addItem (loadState, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (resetState, TRANS ("Reset to default state"));

    juce::PopupMenu sounds;
    // Three sounds would take 100, 101 and 102; the range grows with the list, so other items need
    // IDs outside it.
    int item = firstFactorySound;
    for (const auto& sound : factorySounds::all())
        sounds.addItem (item++, sound.name);

    menu.addSeparator();
    menu.addSubMenu (juce::String::fromUTF8 ("Werkskl\xc3\xa4nge"), sounds);

    if (auto* instrument = dynamic_cast<BorstenharfeProcessor*> (processor))
        menu.addSubMenu ("Stimmung", tuningMenu::create (instrument->getTuning()));
    return menu;
}

bool loadFactorySound (int item, juce::AudioProcessor& processor)
{
    const auto& sounds = factorySounds::all();
    // Item 102 gives index 2. An item below 100 would wrap to a huge index, but is refused first.
    const auto index = static_cast<size_t> (item - firstFactorySound);
    if (item < firstFactorySound || index >= sounds.size())
        return false;

    // A factory sound is a sound: the player's tuning and MPE setting stay as they were.
    auto* instrument = dynamic_cast<BorstenharfeProcessor*> (&processor);
    // A scratch tree for the tuning, filled before loadBlob replaces the state and read back
    // afterwards.
    juce::ValueTree tuning ("KEPT");
    const auto mpe = instrument != nullptr ? instrument->getMpeLayout() : MpeLayout();
    if (instrument != nullptr)
        instrument->getTuning().writeInto (tuning);

    // Built in from states this instrument wrote: never refused.
    const auto failure = stateFile::loadBlob (processor, sounds[index].state, sounds[index].fileName);
    jassert (! failure);
    juce::ignoreUnused (failure);

    if (instrument != nullptr)
    {
        instrument->getTuning().readFrom (tuning);
        instrument->setMpeLayout (mpe);
    }
    return true;
}
} // namespace optionsMenu
