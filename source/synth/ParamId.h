#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace Orb
{
constexpr int numOpParams = 25;

/** The short names of an operator definition's parameters, in parameter order. */
extern const char* const opParamNames[numOpParams];

/** Builds parameter identifiers. Numbers are 0-based here and written 1-based. */
struct ParamId
{
    static juce::String op (int def, const juce::String& name);     // op1_ratio
    static juce::String inst (int slot, const juce::String& name);  // in16_trim
    static juce::String link (int link);                            // ln1
    static juce::String path (int path, const juce::String& name);  // A_cut; path 4 is rp_cut
    static juce::String fx (int path, int slot, const juce::String& name); // B_fx3_mix
    static juce::String ring (const juce::String& name);            // rm_inA
    static juce::String morph (const juce::String& name);           // mo_pmode
    static juce::String mlfo (const juce::String& name);            // ml_wpmd
};

/** "5 ms" below 0.9995 s, otherwise "1.00 s". */
juce::String formatSeconds (float seconds);

/** "0.25 Hz" below 10, "440 Hz" below 1000, otherwise "3.0 kHz". */
juce::String formatHz (float hz);

/** Value texts for float parameters (plain value, maximum length, which they ignore). */
using ValueText = std::function<juce::String (float, int)>;

juce::String pctText (float value, int maxLength);          // 80%
juce::String signedPctText (float value, int maxLength);    // +25, -40, 0
juce::String secondsText (float value, int maxLength);      // formatSeconds
juce::String hzText (float value, int maxLength);           // formatHz
juce::String oneDecimalText (float value, int maxLength);   // 2.5
juce::String semitoneDepthText (float value, int maxLength); // 0.25 st, 12.0 st
juce::String linkAmountText (float value, int maxLength);   // 0.40
juce::String ringMixText (float value, int maxLength);      // FM only, 25% ring, Both, Ring only
juce::String scanText (float value, int maxLength);         // A→B 40%, D

/** A whole number with a unit: "+7 c" (signed), "2 st". */
ValueText withUnit (const juce::String& unit, bool isSigned);
} // namespace Orb
