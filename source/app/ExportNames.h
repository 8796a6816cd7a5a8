#pragma once

#include <juce_core/juce_core.h>

/** File names and texts shared by the two exports and patch saving. */

/** base alone when n < 2; otherwise base, " " and i + 1 with at least two digits ("B 01"). */
juce::String numbered (const juce::String& base, int i, int n);

/** text made a legal file name, or fallback when that leaves nothing (or only white space). */
juce::String legalFileName (const juce::String& text, const juce::String& fallback);

/** The file of voice j (0-based over an export): j + 1 with at least three digits, " ", the
    voice's legal name ("Voice" when it has none) and the extension, e.g. "007 E.PIANO 1.syx". */
juce::String singleFileName (int j, const juce::String& voiceName, const juce::String& extension);

/** The stem of every export file: the export-name text trimmed and made a legal file name,
    "DX Selection" when that leaves nothing. */
juce::String exportBase (const juce::String& exportName);

/** The question of the "Replace what's there?" box: the names of the targets that exist, in
    order (at most twelve, then how many more), or an empty string when none exists. */
juce::String replaceQuestion (const juce::File& folder, const juce::Array<juce::File>& targets);
