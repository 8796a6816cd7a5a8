#pragma once

#include "dx7/DX7.h"

#include <vector>

/** Writes voices back to DX7 sysex files: banks of 32 ("<base>.syx", or "<base> 01.syx" ... when
    there are several), the last one filled up with INIT VOICE, and with singles one 163-byte
    single-voice dump per voice in the folder "<base> voices". An earlier folder of single voices
    goes to the trash first; when it cannot, or when the folder cannot be created or written,
    nothing is written.

    Returns the log lines, starting with "Exporting <n> voices as DX7 sysex into <path>" and
    ending with "Done." or with how many files failed; only the reason when nothing is written;
    empty when there are no voices. */
juce::StringArray exportSysex (const std::vector<DX::Voice>& voices, const juce::File& folder,
                               const juce::String& base, bool singles);

/** What exportSysex would write, for the replace confirmation (numVoices > 0 for any bank). */
juce::Array<juce::File> sysexTargets (int numVoices, const juce::File& folder, const juce::String& base, bool singles);
