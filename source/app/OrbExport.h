#pragma once

#include "dx7/DX7Convert.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** What one export of voices as Orbalin_X banks writes, and how. */
struct OrbExportJob
{
    std::vector<DX::Voice> voices; // in list order
    juce::File folder;             // where the banks go
    juce::String baseName;         // stem of every file name
    int perBank = 32;              // patches per bank
    DX::Options options;           // conversion options
    bool singles = false;          // also one .orbalin patch per voice, in "<base> patches"
    int workers = 0;               // converting threads; 0 for one per core, at most 16
};

/** What the export wrote: the log lines of the banks and the single patches, and the counts. */
struct OrbExportResult
{
    juce::String refusal; // when not empty, why nothing was converted or written
    juce::StringArray lines;
    int files = 0;   // files it tried to write
    int failed = 0;  // of those, the ones that could not be written
    bool stopped = false;
};

/** Calls from the export while it works; any may be empty. */
struct OrbExportHooks
{
    std::function<bool()> shouldStop;                 // asked before every bank and voice, and while waiting for one
    std::function<void (const juce::String&)> status; // the name of each voice as its patch goes into its bank
    std::function<void (double)> progress;            // 0..1 after every voice
};

/** Converts the voices on a pool of worker threads, each with a processor of its own, and writes
    the banks ("<base>.orbbank", or "<base> 01.orbbank" ... for several), and with singles one
    patch file per voice. The files are written on the calling thread in voice order as their
    voices are ready, the same for any number of workers; the hooks are called there too, in that
    order. Each bank's text goes to its file as its patches arrive. A bank being filled when a
    stop is asked for is not written. Converts nothing when orbBankSizeRefusal refuses the job or
    the folder cannot be created or written, and once a bank fails to write, writes nothing more
    and converts no more than the voices the workers already hold. */
OrbExportResult runOrbExport (const OrbExportJob& job, const OrbExportHooks& hooks);

/** The most patches one bank of the job can hold and still be read back: a bound of the text of
    the widest patch a conversion can make, with the job's longest voice name. */
int orbBankCapacity (const OrbExportJob& job);

/** The log line that refuses a job whose banks would hold more than orbBankCapacity patches,
    asking for a smaller bank size; empty when the job's banks can be read back. */
juce::String orbBankSizeRefusal (const OrbExportJob& job);

/** The names an export of numVoices voices would write into folder. */
juce::Array<juce::File> orbExportTargets (int numVoices, int perBank, const juce::File& folder,
                                          const juce::String& baseName, bool singles);

/** The folder of single patches of an export. */
juce::File singlePatchesFolder (const juce::File& folder, const juce::String& baseName);

//==============================================================================
/** The synthesizer export on a background thread, with a progress window that can cancel it.
    Created with new; deletes itself once it has reported through onDone on the message thread. */
class OrbExport : public juce::ThreadWithProgressWindow
{
public:
    /** Called with what was written and whether the user (or a quit) stopped the export. */
    using Done = std::function<void (const OrbExportResult& result, bool cancelled)>;

    OrbExport (OrbExportJob job, Done onDone);
    ~OrbExport() override;

    void run() override;
    void threadComplete (bool userPressedCancel) override;

    /** Closes the progress window as its cancel button does; the completion follows. */
    void cancel();

    const OrbExportJob job;
    OrbExportResult result;
    Done onDone;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbExport)
};
