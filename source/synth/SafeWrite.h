#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Writing files so that a failed write never leaves a half-written file in place, shared by the
    synthesizer's patch and bank files and the librarian's exports. */

/** Writes the bytes to a temporary file beside target and renames it over target only when the
    closed file holds every byte (no fsync: the system may still hold them in its cache). A symbolic link at target stays: the file at the end of its chain of links is
    the one replaced. False when anything fails, and always where a folder stands; target is then
    as it was. */
bool writeFileSafely (const juce::File& target, const void* data, size_t size);

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data);

/** The tree's XML text (declaration, indented), written as above. */
bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree);

/** The text writeTreeSafely writes for tree; empty for a tree that has none. */
juce::String treeText (const juce::ValueTree& tree);

/** Text as UTF-8, written as above; false for empty text. */
bool writeTextSafely (const juce::File& target, const juce::String& text);
