#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The voice table: a table list box whose plain Space key runs onSpace. */
class Table : public juce::TableListBox
{
public:
    std::function<void()> onSpace;

    bool keyPressed (const juce::KeyPress& key) override;
};
