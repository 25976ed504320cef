/*
 * Checks the menu item that switches MPE on and off: its place and tick in the Options menu, what
 * choosing it does to the processor's layout, and that a factory sound picked from the menu leaves
 * that layout alone. Each test works on a fresh processor and builds the menu anew whenever it
 * looks, since the tick is set as the item is added.
 */
#include "app/FactorySounds.h"
#include "app/MpeMenuItem.h"
#include "app/OptionsMenu.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

namespace
{
// The last item of the Options menu as the window builds it.
juce::PopupMenu::Item lastItem (BorstenharfeProcessor& processor)
{
    auto menu = optionsMenu::create();
    mpeMenuItem::addTo (menu, processor);
    juce::PopupMenu::MenuItemIterator items (menu);
    juce::PopupMenu::Item last, beforeLast;
    while (items.next())
    {
        // Trails one item behind, so that after the loop it holds the next to last.
        beforeLast = last;
        last = items.getItem();
    }
    EXPECT_TRUE (beforeLast.isSeparator) << "a separator after the factory sounds";
    return last;
}
} // namespace

TEST (MpeMenuItem, ClosesTheOptionsMenuTickedWhileAZonePlays)
{
    BorstenharfeProcessor processor;
    const auto off = lastItem (processor);
    EXPECT_EQ (off.text, "MPE");
    EXPECT_EQ (off.itemID, mpeMenuItem::item);
    EXPECT_TRUE (off.isEnabled);
    EXPECT_FALSE (off.isTicked);

    MpeLayout upper;
    upper.configure (juce::MPEZone::Type::upper, 3);
    processor.setMpeLayout (upper);
    EXPECT_TRUE (lastItem (processor).isTicked) << "any zone, also one an MPE controller set";
}

TEST (MpeMenuItem, SwitchesTheLowerZoneOfAllFifteenMembersOnAndEveryZoneOff)
{
    BorstenharfeProcessor processor;
    EXPECT_TRUE (mpeMenuItem::choose (mpeMenuItem::item, processor));
    EXPECT_EQ (processor.getMpeLayout(), MpeLayout::lowerZone (15));

    EXPECT_TRUE (mpeMenuItem::choose (mpeMenuItem::item, processor));
    EXPECT_FALSE (processor.getMpeLayout().isActive());

    // These choices belong to others, so choose has to turn them down and leave the layout as it
    // is. JUCE reports 0 for a menu closed without a choice.
    for (const int other : { 0, static_cast<int> (optionsMenu::audioSettings), static_cast<int> (optionsMenu::resetState),
                             static_cast<int> (optionsMenu::firstFactorySound) })
        EXPECT_FALSE (mpeMenuItem::choose (other, processor)) << other;
    EXPECT_FALSE (processor.getMpeLayout().isActive());
}

// A factory sound is a sound: choosing one keeps the player's MPE, while a state file brings its own.
TEST (MpeMenuItem, AFactorySoundKeepsTheMpeSetting)
{
    BorstenharfeProcessor processor;
    processor.setMpeLayout (MpeLayout::lowerZone (15));
    ASSERT_TRUE (optionsMenu::loadFactorySound (optionsMenu::firstFactorySound + 1, processor));
    EXPECT_EQ (processor.getMpeLayout(), MpeLayout::lowerZone (15));
    // Shows that the sound really was loaded, without which the unchanged layout would prove
    // nothing.
    EXPECT_FLOAT_EQ (testing_support::rawValue (processor, "age"), 1.0f) << "Alter Eber";

    // The same sound's bytes, now taken as a whole state: this way the zone goes off.
    processor.setStateInformation (factorySounds::all()[1].state.getData(), (int) factorySounds::all()[1].state.getSize());
    EXPECT_FALSE (processor.getMpeLayout().isActive());
}
