/*
 * Makes the names and the replace question used when exporting. Text typed by the user or taken
 * from a voice goes through legalFileName, which gives a fallback when nothing usable remains. The
 * numbering helpers take 0-based indexes and show them from 1.
 */
#include "app/ExportNames.h"

namespace
{
// The box lists at most this many names, so that it always fits on the screen.
constexpr int maxListed = 12;
} // namespace

// Padding only widens: i = 0 gives "01", while i = 99 gives "100" in full.
juce::String numbered (const juce::String& base, int i, int n)
{
    if (n < 2)
        return base;
    return base + " " + juce::String (i + 1).paddedLeft ('0', 2);
}

// Trimmed again afterwards, because removing an illegal character can expose a space: "? A"
// becomes " A" and then "A".
juce::String legalFileName (const juce::String& text, const juce::String& fallback)
{
    const auto legal = juce::File::createLegalFileName (text.trim()).trim();
    return legal.isEmpty() ? fallback : legal;
}

juce::String singleFileName (int j, const juce::String& voiceName, const juce::String& extension)
{
    return juce::String (j + 1).paddedLeft ('0', 3) + " " + legalFileName (voiceName, "Voice") + extension;
}

juce::String exportBase (const juce::String& exportName)
{
    return legalFileName (exportName, "DX Selection");
}

juce::String replaceQuestion (const juce::File& folder, const juce::Array<juce::File>& targets)
{
    juce::StringArray there;
    for (const auto& target : targets)
        if (target.exists())
            there.add (target.getFileName());

    // The empty string tells the caller that nothing would be replaced, so there is nothing to
    // ask.
    if (there.isEmpty())
        return {};

    // With 15 existing files, more is 3: the first twelve names stay and "... and 3 more" follows.
    const int more = there.size() - maxListed;
    if (more > 0)
    {
        there.removeRange (maxListed, more);
        there.add ("... and " + juce::String (more) + " more");
    }

    return "These are already in " + folder.getFileName() + ":\n" + there.joinIntoString ("\n")
         + "\n\nReplace them, or cancel and change the export name.";
}
