#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct Entry;

/** The picture of the highlighted voice. Main sets entry (or clears it) whenever the highlight
    changes and repaints the view; every change of the list ends in a rebuild that sets it again,
    so it never points at a removed or moved entry. */
class VoiceView : public juce::Component
{
public:
    const Entry* entry = nullptr;
};
