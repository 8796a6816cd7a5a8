#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Writing export files so that a failed write never leaves a half-written file in place. */

/** Writes the bytes to a temporary file beside target and renames it over target only when every
    byte is on disk. False when anything fails; target is then as it was. */
bool writeFileSafely (const juce::File& target, const void* data, size_t size);

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data);

/** The tree's XML text (declaration, indented), written as above. */
bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree);

/** Moves whatever stands at f (a folder from an earlier export, or a file of that name) to the
    trash. Returns an empty string when nothing is there any more, else the log line that says why
    the export stops. */
juce::String moveOutOfTheWay (const juce::File& f);

/** The log line that ends an export in which some files could not be written, in place of the
    success line: "<failed> of <total> files couldn't be written." */
juce::String failedLine (int failed, int total);
