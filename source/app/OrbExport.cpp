#include "app/OrbExport.h"

#include "app/ExportFiles.h"
#include "app/ExportNames.h"
#include "app/OutputFolder.h"
#include "synth/PluginProcessor.h"

juce::File singlePatchesFolder (const juce::File& folder, const juce::String& baseName)
{
    return folder.getChildFile (baseName + " patches");
}

juce::Array<juce::File> orbExportTargets (int numVoices, int perBank, const juce::File& folder,
                                          const juce::String& baseName, bool singles)
{
    juce::Array<juce::File> targets;
    perBank = std::max (1, perBank);
    const int n = (numVoices + perBank - 1) / perBank;
    for (int i = 0; i < n; ++i)
        targets.add (folder.getChildFile (numbered (baseName, i, n) + ".orbbank"));
    if (singles)
        targets.add (singlePatchesFolder (folder, baseName));
    return targets;
}

OrbExportResult runOrbExport (const OrbExportJob& job, const OrbExportHooks& hooks)
{
    OrbExportResult result;
    const auto stop = [&] { return hooks.shouldStop != nullptr && hooks.shouldStop(); };

    result.refusal = prepareOutputFolder (job.folder);
    if (result.refusal.isNotEmpty())
        return result;

    // Built here and released on the message thread, where its timers run.
    auto processor = OrbalinProcessor::createForWorker();
    processor->prepareToPlay (48000.0, 512);

    const int n = (int) job.voices.size();
    const int perBank = std::max (1, job.perBank);
    const int banks = (n + perBank - 1) / perBank;

    const auto singlesFolder = singlePatchesFolder (job.folder, job.baseName);
    if (job.singles)
        singlesFolder.createDirectory();
    int singlesWritten = 0;

    for (int i = 0; i < banks && ! result.stopped; ++i)
    {
        if (stop())
        {
            result.stopped = true;
            break;
        }

        juce::ValueTree bank ("OrbalinBank");
        bank.setProperty ("version", 1, nullptr);
        const auto bankName = numbered (job.baseName, i, banks);
        bank.setProperty ("name", bankName, nullptr);

        for (int j = i * perBank; j < std::min ((i + 1) * perBank, n); ++j)
        {
            if (stop())
            {
                result.stopped = true;
                break;
            }

            const auto& voice = job.voices[(size_t) j];
            if (hooks.status != nullptr)
                hooks.status (voice.name);

            DX::convert (voice, *processor, job.options);
            auto patch = processor->saveState();
            bank.appendChild (patch, nullptr);

            if (job.singles)
            {
                ++result.files;
                if (writeTreeSafely (singlesFolder.getChildFile (singleFileName (j, voice.name, ".orbalin")), patch))
                    ++singlesWritten;
                else
                    ++result.failed;
            }

            if (hooks.progress != nullptr)
                hooks.progress ((double) (j + 1) / (double) n);
        }

        if (result.stopped)
            break;

        const auto file = job.folder.getChildFile (bankName + ".orbbank");
        ++result.files;
        if (writeTreeSafely (file, bank))
        {
            result.lines.add ("  " + file.getFileName() + ": " + juce::String (bank.getNumChildren()) + " patches");
        }
        else
        {
            // What kept this bank from the disk would keep the next ones too: convert no more.
            ++result.failed;
            result.lines.add ("  Couldn't write " + file.getFullPathName());
            break;
        }
    }

    if (job.singles && ! result.stopped && singlesWritten > 0)
        result.lines.add ("  Single patches in " + singlesFolder.getFileName());

    return result;
}

//==============================================================================
OrbExport::OrbExport (OrbExportJob jobToRun, Done done)
    : juce::ThreadWithProgressWindow ("Exporting Orbalin_X banks", true, true, 10000, {}, nullptr),
      job (std::move (jobToRun)),
      onDone (std::move (done))
{
}

OrbExport::~OrbExport() = default;

void OrbExport::run()
{
    OrbExportHooks hooks;
    hooks.shouldStop = [this] { return threadShouldExit(); };
    hooks.status = [this] (const juce::String& name) { setStatusMessage (name); };
    hooks.progress = [this] (double fraction) { setProgress (fraction); };
    result = runOrbExport (job, hooks);
}

void OrbExport::threadComplete (bool userPressedCancel)
{
    if (onDone != nullptr)
        onDone (result, userPressedCancel || result.stopped);
    delete this;
}

void OrbExport::cancel()
{
    signalThreadShouldExit();
    if (auto* window = getAlertWindow())
        window->exitModalState (0);
}
