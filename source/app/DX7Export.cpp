/*
 * Turns a list of voices into sysex files: banks of up to 32 and, on request, one file per voice
 * in a folder of its own. exportSysex prepares the folders first, then writes the banks, then the
 * single voices, collecting log lines on the way. A file that fails is counted and the rest still
 * go ahead. sysexTargets builds its paths with the same helpers, so the list shown for
 * confirmation matches what the export writes.
 */
#include "app/DX7Export.h"

#include "app/ExportFiles.h"
#include "app/ExportNames.h"
#include "app/OutputFolder.h"

namespace
{
constexpr int voicesPerBank = 32;

int numBanks (int numVoices)
{
    // Rounds up: 32 voices need 1 bank, 33 need 2, and 0 need none.
    return (numVoices + voicesPerBank - 1) / voicesPerBank;
}

// i counts from 0; n, the number of banks, is passed on because a lone bank carries no number.
juce::File bankFile (const juce::File& folder, const juce::String& base, int i, int n)
{
    return folder.getChildFile (numbered (base, i, n) + ".syx");
}

juce::File voicesFolder (const juce::File& folder, const juce::String& base)
{
    return folder.getChildFile (base + " voices");
}
} // namespace

juce::Array<juce::File> sysexTargets (int numVoices, const juce::File& folder, const juce::String& base, bool singles)
{
    juce::Array<juce::File> targets;
    if (numVoices > 0)
    {
        const int n = numBanks (numVoices);
        for (int i = 0; i < n; ++i)
            targets.add (bankFile (folder, base, i, n));
    }
    // The folder stands for all its files, since the export moves it away as a whole.
    if (singles)
        targets.add (voicesFolder (folder, base));
    return targets;
}

juce::StringArray exportSysex (const std::vector<DX::Voice>& voices, const juce::File& folder,
                               const juce::String& base, bool singles)
{
    juce::StringArray lines;
    if (voices.empty())
        return lines;

    // Nothing is written unless the folder takes files and an earlier folder of single voices
    // is out of the way.
    if (auto why = prepareOutputFolder (folder); why.isNotEmpty())
        return { why };

    const auto singlesFolder = voicesFolder (folder, base);
    if (singles)
    {
        // Done before the first bank is written, so a refusal here leaves no half-finished export
        // behind.
        if (auto why = moveOutOfTheWay (singlesFolder); why.isNotEmpty())
            return { why };
    }

    const int total = (int) voices.size();
    lines.add ("Exporting " + juce::String (total) + " voices as DX7 sysex into " + folder.getFullPathName());

    int files = 0, failed = 0;
    const int n = numBanks (total);
    for (int i = 0; i < n; ++i)
    {
        const auto first = voices.begin() + i * voicesPerBank;
        // The last bank takes what is left: of 40 voices, the second gets 32 to 39, and its log
        // line reads "8 voices + 24 INIT VOICE".
        const auto last = voices.begin() + std::min ((i + 1) * voicesPerBank, total);
        const std::vector<DX::Voice> bank (first, last);
        const int k = (int) bank.size();

        const auto file = bankFile (folder, base, i, n);
        // Counted before the attempt, so the closing line can give failures out of all files
        // tried.
        ++files;
        if (writeFileSafely (file, DX::writeBank (bank)))
        {
            auto line = "  " + file.getFileName() + ": " + juce::String (k) + " voices";
            if (k < voicesPerBank)
                line << " + " << (voicesPerBank - k) << " INIT VOICE";
            lines.add (line);
        }
        else
        {
            ++failed;
            lines.add ("  " + file.getFileName() + ": couldn't write it");
        }
    }

    if (singles)
    {
        singlesFolder.createDirectory();
        int written = 0;
        for (int j = 0; j < total; ++j)
        {
            const auto& voice = voices[(size_t) j];
            ++files;
            if (writeFileSafely (singlesFolder.getChildFile (singleFileName (j, voice.name, ".syx")),
                                 DX::writeSingle (voice)))
                ++written;
            else
                ++failed;
        }
        // Single voices get one line for the whole folder, and none when not one was written;
        // their failures show only in the closing count.
        if (written > 0)
            lines.add ("  Single voices in " + singlesFolder.getFileName());
    }

    lines.add (failed > 0 ? failedLine (failed, files) : juce::String ("Done."));
    return lines;
}
