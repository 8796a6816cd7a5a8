#include "app/ExportNames.h"

juce::String numbered (const juce::String& base, int i, int n)
{
    if (n < 2)
        return base;
    return base + " " + juce::String (i + 1).paddedLeft ('0', 2);
}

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
