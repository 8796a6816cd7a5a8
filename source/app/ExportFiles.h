#pragma once

#include "synth/SafeWrite.h"

/** Making room for an export's files; the files themselves are written with writeFileSafely. */

/** Moves whatever stands at f (a folder from an earlier export, or a file of that name) to the
    trash; on Linux that is the freedesktop.org home trash, whose folders are made when missing.
    Returns an empty string when nothing is there any more, else the log line that says why the
    export stops. */
juce::String moveOutOfTheWay (const juce::File& f);

/** The log line that ends an export in which some files could not be written, in place of the
    success line: "<failed> of <total> files couldn't be written." */
juce::String failedLine (int failed, int total);

/** "Couldn't write <full path>", with the reason in brackets when a pipe or a device is there. */
juce::String couldNotWrite (const juce::File& file);
