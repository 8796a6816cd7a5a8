#pragma once

#include <juce_core/juce_core.h>

/** The answer of a.compareNatural (b) (case ignored), found quickly for plain ASCII text; other
    text is handed to juce::String::compareNatural. */
int naturalCompare (const juce::String& a, const juce::String& b);
