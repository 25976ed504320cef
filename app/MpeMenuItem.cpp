/*
 * Adds the "MPE" item to a menu and switches the processor's MPE layout when it is chosen.
 */
#include "app/MpeMenuItem.h"

#include "engine/BorstenharfeProcessor.h"

namespace mpeMenuItem
{
void addTo (juce::PopupMenu& menu, juce::AudioProcessor& processor)
{
    auto* instrument = dynamic_cast<BorstenharfeProcessor*> (&processor);
    menu.addSeparator();
    // Greyed out for a processor of another type.
    menu.addItem (item, "MPE", instrument != nullptr, instrument != nullptr && instrument->getMpeLayout().isActive());
}

bool choose (int chosen, juce::AudioProcessor& processor)
{
    auto* instrument = dynamic_cast<BorstenharfeProcessor*> (&processor);
    if (chosen != item || instrument == nullptr)
        return false;

    // Any active layout counts as on and is dropped whole, not remembered for the next switch.
    instrument->setMpeLayout (instrument->getMpeLayout().isActive() ? MpeLayout() : MpeLayout::lowerZone (15));
    return true;
}
} // namespace mpeMenuItem
