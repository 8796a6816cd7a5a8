#pragma once

#include "dx7/DX7.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

struct Entry;

/** The picture of the highlighted voice: its algorithm with the feedback loop, six summary
    lines, the operator table and what a conversion leaves out. It only draws, and only rows that
    fit whole: from the first that does not, the rest are left out. */
class VoiceView : public juce::Component
{
public:
    /** The voice shown, or none. The owner sets it on every highlight change (and whenever the
        list is rebuilt), clears it when nothing is highlighted, and repaints. */
    const Entry* entry = nullptr;

    void paint (juce::Graphics& g) override;

    //==============================================================================
    /** Rows and horizontal slots of the six operators of an algorithm; index 0 is operator 1.
        Carriers sit on row 0, each modulator one row above the highest row it modulates. */
    struct Arrangement
    {
        std::array<int, 6> depth {};
        std::array<float, 6> slot {};
        int maxDepth = 0;
        float lo = 0.0f, hi = 0.0f;
    };

    static Arrangement arrange (const DX::Algorithm& algorithm);

    /** Centres of the six 22 by 22 operator boxes in a view with the given local bounds. */
    static std::array<juce::Point<float>, 6> operatorCentres (const DX::Algorithm& algorithm,
                                                              juce::Rectangle<float> bounds);

    //==============================================================================
    /** "Triangle" ... "S&H", the wave clamped to 0..5. */
    static juce::String lfoWaveName (int wave);

    /** "Transpose none", "Transpose +12 semitones", "Transpose -12 semitones". */
    static juce::String transposeText (int transpose);

    /** "LFO <wave>, speed <n>, delay <n>", with ", key sync" when the LFO restarts on keys. */
    static juce::String lfoText (const DX::Voice& voice);

    /** The six summary lines beside the diagram. */
    static juce::StringArray summary (const DX::Voice& voice, const DX::Report& report,
                                      const juce::String& bank, int number);

    /** "1000.0 Hz" for a fixed-frequency operator, "x 3.41" for a ratio. */
    static juce::String frequencyText (const DX::Operator& op);

    /** The four rates and the four levels, each two wide: "99 99 99 99 / 99 99 99  0". */
    static juce::String envelopeText (const DX::Operator& op);

    /** The report's notes, led by "the same sound as <copyOf>" for a copy. Empty when the voice
        converts closely. */
    static juce::StringArray notes (const DX::Report& report, const juce::String& copyOf);

    /** What the notes' rows show when only the given number of rows fit: every note bulleted, or
        as many as leave the last row for "…and N more in the Conversion column's tooltip"; a
        single row shows the first note. */
    static juce::StringArray noteLines (const juce::StringArray& notes, int rows);

    /** A note as listed: a bullet, then the note with its first character in upper case. */
    static juce::String bulleted (const juce::String& note);

private:
    void paintVoice (juce::Graphics& g, const DX::Voice& voice, const DX::Report& report,
                     const juce::String& bank, int number, const juce::String& copyOf);
};
