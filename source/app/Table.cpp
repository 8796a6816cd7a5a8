/*
 * A Space press without modifiers is consumed when onSpace is set; other keys go on to the list
 * box's own handling.
 */
#include "app/Table.h"

bool Table::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    const bool plain = ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown()
                          || modifiers.isCommandDown());

    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain && onSpace)
    {
        onSpace();
        return true;
    }
    return juce::ListBox::keyPressed (key);
}
