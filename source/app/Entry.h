#pragma once

#include "dx7/DX7.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

/** The part of a voice's packed record that decides its sound: all 128 bytes but the 10 of the
    name. Two voices with equal keys sound the same. */
using SoundKey = std::array<juce::uint8, 118>;

SoundKey soundKey (const DX::Voice& voice);

/** One voice of the librarian's list. */
struct Entry
{
    DX::Voice voice;
    juce::String bank;          // the file's name without extension
    int number = 0;             // 1-based position among the voices of its file
    int serial = 0;             // unique, increasing in load order
    bool ticked = true;
    juce::String copyOf;        // empty, or the reference of the first earlier entry that sounds the same
    DX::Report report;
    juce::ValueTree converted;  // cached converted patch
    int convertedKey = -1;      // the options key of that cache, -1 for none
    int sound = -1;             // the list's number for soundKey (voice), -1 until Main gives one;
                                // renaming keeps it, any other change of the voice must reset it

    /** How much a conversion leaves out, 0 (close) to 10. */
    int severity() const;

    /** The text that names this entry in another one's copyOf: "name (bank number)". */
    juce::String reference() const;

    /** text == reference(), without building it. */
    bool isNamedBy (const juce::String& text) const;

    /** The conversion column's words: "copy", "fixed freq", "ratio <n>c", ... or "close". */
    juce::String tags() const;
};
