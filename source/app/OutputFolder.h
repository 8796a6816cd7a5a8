#pragma once

#include <juce_core/juce_core.h>

/** Makes sure an export can write into folder before it converts or writes anything: creates the
    folder (with its parents) when missing and writes a file into it, which it removes again.
    Returns an empty string, or the one log line that says why nothing is exported. */
juce::String prepareOutputFolder (const juce::File& folder);
