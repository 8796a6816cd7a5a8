/*
 * Works out what the librarian shows and compares for a voice: a key for its sound, the text that
 * refers to it, and a score and words for what its conversion leaves out. severity() and tags()
 * read the same report fields, so a new kind of loss belongs in both. isNamedBy() has to follow
 * the format of reference() piece by piece.
 */
#include "app/Entry.h"

#include <algorithm>
#include <cstdio>

// Takes the first 118 bytes of the packed record. This relies on the name being its last 10 bytes,
// so that renaming a voice leaves the key alone.
SoundKey soundKey (const DX::Voice& voice)
{
    const auto packed = DX::pack (voice);
    SoundKey key;
    std::copy (packed.begin(), packed.begin() + (std::ptrdiff_t) key.size(), key.begin());
    return key;
}

// Each kind of loss counts once, however many operators it affects: three fixed operators plus a
// dropped pitch envelope give 4 + 2 = 6.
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

// Walks through text once, matching each piece of the reference in turn. If text ends early, its
// terminator fails to match and the && chain stops before reading further. The final isEmpty()
// rejects text with anything left over.
bool Entry::isNamedBy (const juce::String& text) const
{
    auto p = text.getCharPointer();
    const auto take = [&p] (auto part)
    {
        while (! part.isEmpty())
            if (p.getAndAdvance() != part.getAndAdvance())
                return false;
        return true;
    };
    char digits[16];
    std::snprintf (digits, sizeof (digits), "%d", number);
    return take (voice.name.getCharPointer()) && take (juce::CharPointer_ASCII (" ("))
        && take (bank.getCharPointer()) && take (juce::CharPointer_ASCII (" "))
        && take (juce::CharPointer_ASCII (digits)) && take (juce::CharPointer_ASCII (")")) && p.isEmpty();
}

// "copy" comes from the list, not from the report, so a copy can have severity 0 and still not
// read "close".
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
