#include "app/Entry.h"

#include <algorithm>

SoundKey soundKey (const DX::Voice& voice)
{
    const auto packed = DX::pack (voice);
    SoundKey key;
    std::copy (packed.begin(), packed.begin() + (std::ptrdiff_t) key.size(), key.begin());
    return key;
}

int Entry::severity() const
{
    return 4 * (report.fixedOps > 0 ? 1 : 0) + 2 * (report.offRatios > 0 ? 1 : 0)
         + 2 * (report.pitchEnvLeftOut ? 1 : 0) + (report.keyScalingAtMiddleC ? 1 : 0)
         + (report.transposeLeftOut ? 1 : 0);
}

juce::String Entry::reference() const
{
    return voice.name + " (" + bank + " " + juce::String (number) + ")";
}

juce::String Entry::tags() const
{
    juce::StringArray words;
    if (copyOf.isNotEmpty())
        words.add ("copy");
    if (report.fixedOps > 0)
        words.add ("fixed freq");
    if (report.offRatios > 0)
        words.add ("ratio " + juce::String (juce::roundToInt (report.worstCents)) + "c");
    if (report.pitchEnvLeftOut)
        words.add ("pitch env");
    if (report.keyScalingAtMiddleC)
        words.add ("key scaling");
    if (report.transposeLeftOut)
        words.add ("transpose");
    return words.isEmpty() ? juce::String ("close") : words.joinIntoString (", ");
}
