/*
 * Builds the parameter identifiers and turns parameter values into display text. Identifiers join
 * a group prefix, a 1-based number or path letter and a short name, and parameters are looked up
 * by the result, so a changed spelling breaks that link. The text functions share one signature,
 * which lets each be passed to a parameter as a ValueText.
 */
#include "synth/ParamId.h"

#include "synth/Vocabulary.h"

#include <cmath>

namespace Orb
{
// Holds the same names in the same order as LayoutBuilder::addDefinition. A new name needs a
// larger numOpParams; too few names would leave null pointers at the end.
const char* const opParamNames[numOpParams] = { "wave", "ratio", "level", "vel",  "a",    "d",     "s",
                                                "r",    "type",  "c1",    "c2",   "c3",   "pms",   "ams",
                                                "cms",  "lw",    "lr",    "lsync", "ldiv", "ld",   "lks",
                                                "lp",   "la",    "lt",    "mat" };

juce::String ParamId::op (int def, const juce::String& name) { return "op" + juce::String (def + 1) + "_" + name; }

juce::String ParamId::inst (int slot, const juce::String& name) { return "in" + juce::String (slot + 1) + "_" + name; }

juce::String ParamId::link (int link) { return "ln" + juce::String (link + 1); }

juce::String ParamId::path (int path, const juce::String& name)
{
    return (path > 3 ? juce::String ("rp") : outName (path)) + "_" + name;
}

juce::String ParamId::fx (int path, int slot, const juce::String& name)
{
    return outName (path) + "_fx" + juce::String (slot + 1) + "_" + name;
}

juce::String ParamId::ring (const juce::String& name) { return "rm_" + name; }

juce::String ParamId::morph (const juce::String& name) { return "mo_" + name; }

juce::String ParamId::mlfo (const juce::String& name) { return "ml_" + name; }

namespace
{
/** Nearest integer, an exact half going to the even neighbour. */
int roundEven (float v) { return (int) std::nearbyint (v); }

// Zero gets no sign. The sign is chosen after rounding, so -0.004 as a percentage reads "0".
juce::String withSign (int n) { return n > 0 ? "+" + juce::String (n) : juce::String (n); }
} // namespace

juce::String formatSeconds (float seconds)
{
    // The limit sits where rounding would reach 1000: 0.9994 s reads "999 ms" and 0.9995 s reads
    // "1.00 s".
    if (seconds < 0.9995f)
        return juce::String (roundEven (seconds * 1000.0f)) + " ms";
    return juce::String (seconds, 2) + " s";
}

juce::String formatHz (float hz)
{
    if (hz < 10.0f)
        return juce::String (hz, 2) + " Hz";
    if (hz < 1000.0f)
        return juce::String ((int) std::round (hz)) + " Hz";
    return juce::String (hz / 1000.0f, 1) + " kHz";
}

juce::String pctText (float value, int) { return juce::String (roundEven (value * 100.0f)) + "%"; }

juce::String signedPctText (float value, int) { return withSign (roundEven (value * 100.0f)); }

juce::String secondsText (float value, int) { return formatSeconds (value); }

juce::String hzText (float value, int) { return formatHz (value); }

juce::String oneDecimalText (float value, int) { return juce::String (value, 1); }

juce::String semitoneDepthText (float value, int) { return juce::String (value, value < 1.0f ? 2 : 1) + " st"; }

juce::String linkAmountText (float value, int) { return juce::String (value, 2); }

juce::String ringMixText (float value, int)
{
    // The cases test the rounded percentage, so 0.004 already reads "FM only" and 0.504 reads
    // "Both".
    const int n = roundEven (value * 100.0f);
    if (n <= 0)
        return "FM only";
    if (n >= 100)
        return "Ring only";
    if (n == 50)
        return "Both";
    return juce::String (n) + "% ring";
}

juce::String scanText (float value, int)
{
    if (value >= 3.0f)
        return "D";
    // The whole part picks the pair and the rest is the percentage: 1.25 gives a = 1 and 25% of
    // the way from B to C. The limit of 2 keeps a + 1 on the last path.
    const int a = (int) juce::jlimit (0.0f, 2.0f, value);
    static const juce::String arrow (juce::CharPointer_UTF8 ("\xe2\x86\x92"));
    return outName (a) + arrow + outName (a + 1) + " " + juce::String (roundEven ((value - (float) a) * 100.0f)) + "%";
}

ValueText withUnit (const juce::String& unit, bool isSigned)
{
    // The unit is captured by copy, as the returned function outlives this call.
    return [unit, isSigned] (float value, int) {
        const int n = roundEven (value);
        return (isSigned ? withSign (n) : juce::String (n)) + " " + unit;
    };
}
} // namespace Orb
