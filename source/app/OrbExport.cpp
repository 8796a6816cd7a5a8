#include "app/OrbExport.h"

#include "app/ExportFiles.h"
#include "app/ExportNames.h"
#include "app/OutputFolder.h"
#include "synth/PluginProcessor.h"
#include "synth/SafeWrite.h"
#include "synth/XmlText.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

juce::File singlePatchesFolder (const juce::File& folder, const juce::String& baseName)
{
    return folder.getChildFile (baseName + " patches");
}

juce::Array<juce::File> orbExportTargets (int numVoices, int perBank, const juce::File& folder,
                                          const juce::String& baseName, bool singles)
{
    juce::Array<juce::File> targets;
    perBank = std::max (1, perBank);
    // Rounds up: 70 voices at 32 per bank give (70 + 31) / 32 = 3 banks, and no voices give none.
    const int n = (numVoices + perBank - 1) / perBank;
    for (int i = 0; i < n; ++i)
        targets.add (folder.getChildFile (numbered (baseName, i, n) + ".orbbank"));
    // The folder stands for all the single patches, which are not listed one by one.
    if (singles)
        targets.add (singlePatchesFolder (folder, baseName));
    return targets;
}

namespace
{
// A patch sits one level inside its bank's element.
constexpr int patchIndent = 2;

/** A converted voice waiting for its turn to be written, as text made on the worker. */
struct Converted
{
    juce::MemoryBlock inBank; // the patch's element as its bank holds it
    juce::MemoryBlock single; // the patch file's text, made only when single patches are written
    bool ready = false;
};

/** The patch of processor grown as wide as the patches of a conversion can be: every instance
    and link in use, every morph point, the widest colours, and a name of nameLength characters,
    each written as the longest entity ("&#1114111;"). Its numbers stand for any numbers. */
juce::ValueTree widestPatch (const OrbalinProcessor& processor, int nameLength)
{
    Orb::Layout layout;
    for (auto& inst : layout.inst)
        inst.used = true;
    for (auto& link : layout.link)
        link.used = true;
    layout.points.assign ((size_t) Orb::Layout::maxPoints, {});
    layout.colour.fill (juce::Colour (0xffffffff));
    layout.name = juce::String::repeatedString (juce::String::charToString (0x10ffff), nameLength);

    auto patch = processor.saveState();
    const auto widest = layout.toTree();
    patch.removeChild (patch.getChildWithName (widest.getType()), nullptr);
    patch.appendChild (widest, nullptr);
    return patch;
}

/** Gives the memory the workers freed back to the system, on the message thread once their
    processors have gone there. glibc keeps what a thread allocated in an arena of that thread's
    for the whole process, even after the thread has ended and the memory has been freed. */
void returnFreedMemory()
{
#if defined(__GLIBC__)
    if (juce::MessageManager::existsAndIsCurrentThread())
        malloc_trim (0);
    else
        juce::MessageManager::callAsync ([] { malloc_trim (0); });
#endif
}

// Each worker holds a processor of about 50 MB; sixteen stay well under 1.5 GB.
constexpr int maxWorkers = 16;

int workerCount (int asked, int voices)
{
    const int cores = std::min ((int) std::thread::hardware_concurrency(), maxWorkers);
    return std::max (1, std::min (asked > 0 ? asked : cores, voices));
}

/** Converts a job's voices on threads of its own, each with a processor built on it, never more
    than a few voices ahead of the one taken last. The processors go with the pool, released from
    the thread that owns it: deleted at once on the message thread, sent there from any other. */
class ConversionPool
{
public:
    ConversionPool (const OrbExportJob& jobToConvert, int workers)
        : job (jobToConvert), ahead (4 * workers), slots ((size_t) ahead), processors ((size_t) workers)
    {
        for (auto& processor : processors)
            threads.emplace_back ([this, &processor] { work (processor); });
    }

    ~ConversionPool()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            stopping = true;
        }
        room.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    /** Waits for voice j, the one after the voice taken last, asking stopRequested every few
        milliseconds meanwhile; false as soon as it says stop. */
    bool take (int j, Converted& out, const std::function<bool()>& stopRequested)
    {
        auto& slot = slots[(size_t) (j % ahead)];
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock (mutex);
                if (filled.wait_for (lock, std::chrono::milliseconds (10), [&] { return slot.ready; }))
                {
                    out = std::move (slot);
                    slot = {};
                    taken = j + 1;
                    lock.unlock();
                    room.notify_all();
                    return true;
                }
            }
            if (stopRequested != nullptr && stopRequested())
                return false;
        }
    }

private:
    void work (OrbalinProcessor::WorkerPtr& processor)
    {
        processor = OrbalinProcessor::createForWorker();
        processor->prepareToPlay (48000.0, 512);
        const int n = (int) job.voices.size();

        for (;;)
        {
            int j = 0;
            {
                std::unique_lock<std::mutex> lock (mutex);
                room.wait (lock, [&] { return stopping || next >= n || next < taken + ahead; });
                if (stopping || next >= n)
                    return;
                j = next++;
            }

            Converted converted;
            DX::convert (job.voices[(size_t) j], *processor, job.options);
            const auto patch = processor->saveState();
            converted.inBank = Orb::xmlElement (patch, patchIndent);
            if (job.singles)
                converted.single = Orb::xmlDocument (patch);
            converted.ready = true;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                slots[(size_t) (j % ahead)] = std::move (converted);
            }
            filled.notify_all();
        }
    }

    const OrbExportJob& job;
    const int ahead;

    std::mutex mutex;
    std::condition_variable filled, room;
    std::vector<Converted> slots; // voice j waits in slot j % ahead
    int next = 0;                 // the next voice a worker converts
    int taken = 0;                // the voices handed out so far
    bool stopping = false;

    std::vector<OrbalinProcessor::WorkerPtr> processors; // one per worker, set by it
    std::vector<std::thread> threads;
};
} // namespace

int orbBankCapacity (const OrbExportJob& job)
{
    const auto processor = OrbalinProcessor::createForWorker();

    // A conversion names its patch after the voice, or with a short name when it has none.
    int nameLength = 10;
    for (const auto& voice : job.voices)
        nameLength = std::max (nameLength, voice.name.length());
    // Each patch follows a newline.
    const auto patchBytes = 2 + Orb::maxXmlElementBytes (widestPatch (*processor, nameLength), patchIndent);

    // The declaration, the bank's tags and its closing newline, with the longest of its names.
    const int perBank = std::max (1, job.perBank);
    const int banks = ((int) job.voices.size() + perBank - 1) / perBank;
    const auto bank = OrbalinProcessor::bankTree (numbered (job.baseName, std::max (0, banks - 1), banks));
    juce::MemoryOutputStream frame;
    Orb::writeXmlDeclaration (frame);
    Orb::writeXmlStartTag (frame, bank);
    Orb::writeXmlEndTag (frame, bank);
    Orb::writeXmlNewLine (frame);

    const auto room = OrbalinProcessor::maxFileBytes - (juce::int64) frame.getDataSize();
    return (int) std::min ((juce::int64) std::numeric_limits<int>::max(), std::max ((juce::int64) 0, room / patchBytes));
}

juce::String orbBankSizeRefusal (const OrbExportJob& job)
{
    const int n = (int) job.voices.size();
    const int largest = std::min (std::max (1, job.perBank), n);
    const int capacity = orbBankCapacity (job);
    if (largest <= capacity)
        return {};
    const int banks = (n + largest - 1) / largest;
    return numbered (job.baseName, 0, banks) + ".orbbank would hold " + juce::String (largest)
         + " patches, more than the " + juce::String (capacity)
         + " one bank can hold, so nothing was exported. Choose a smaller bank size.";
}

OrbExportResult runOrbExport (const OrbExportJob& job, const OrbExportHooks& hooks)
{
    OrbExportResult result;
    const auto stop = [&] { return hooks.shouldStop != nullptr && hooks.shouldStop(); };

    result.refusal = orbBankSizeRefusal (job);
    if (result.refusal.isEmpty())
        result.refusal = prepareOutputFolder (job.folder);
    if (result.refusal.isNotEmpty())
        return result;

    const int n = (int) job.voices.size();
    const int perBank = std::max (1, job.perBank);
    const int banks = (n + perBank - 1) / perBank;

    const auto singlesFolder = singlePatchesFolder (job.folder, job.baseName);
    if (job.singles)
        singlesFolder.createDirectory();
    int singlesWritten = 0;

    if (n == 0)
        return result;

    auto pool = std::make_unique<ConversionPool> (job, workerCount (job.workers, n));

    // What keeps a bank from the disk would keep the next ones too: convert no more.
    const auto failedBank = [&result] (const juce::File& file)
    {
        ++result.files;
        ++result.failed;
        result.lines.add ("  " + couldNotWrite (file));
    };

    for (int i = 0; i < banks && ! result.stopped; ++i)
    {
        if (stop())
        {
            result.stopped = true;
            break;
        }

        // The bank's text goes to its file as its patches arrive; the bank is never held whole.
        const auto bankName = numbered (job.baseName, i, banks);
        const auto bank = OrbalinProcessor::bankTree (bankName);
        const auto file = job.folder.getChildFile (bankName + ".orbbank");
        SafeFileWriter writer (file);
        auto* const out = writer.stream();
        if (out == nullptr)
        {
            failedBank (file);
            break;
        }
        Orb::writeXmlDeclaration (*out);
        Orb::writeXmlStartTag (*out, bank);

        int patches = 0;
        for (int j = i * perBank; j < std::min ((i + 1) * perBank, n); ++j)
        {
            Converted converted;
            if (stop() || ! pool->take (j, converted, stop))
            {
                result.stopped = true;
                break;
            }

            const auto& voice = job.voices[(size_t) j];
            if (hooks.status != nullptr)
                hooks.status (voice.name);

            Orb::writeXmlNewLine (*out);
            out->write (converted.inBank.getData(), converted.inBank.getSize());
            ++patches;

            if (job.singles)
            {
                ++result.files;
                if (writeFileSafely (singlesFolder.getChildFile (singleFileName (j, voice.name, ".orbalin")), converted.single))
                    ++singlesWritten;
                else
                    ++result.failed;
            }

            if (hooks.progress != nullptr)
                hooks.progress ((double) (j + 1) / (double) n);
        }

        // A bank stopped midway goes with its writer, unwritten.
        if (result.stopped)
            break;

        Orb::writeXmlEndTag (*out, bank);
        Orb::writeXmlNewLine (*out);
        if (! writer.finish())
        {
            failedBank (file);
            break;
        }
        ++result.files;
        result.lines.add ("  " + file.getFileName() + ": " + juce::String (patches) + " patches");
    }

    if (job.singles && ! result.stopped && singlesWritten > 0)
        result.lines.add ("  Single patches in " + singlesFolder.getFileName());

    pool.reset();
    returnFreedMemory();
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
    // A stop seen by the worker counts as cancelled even if the window reports no cancel press.
    if (onDone != nullptr)
        onDone (result, userPressedCancel || result.stopped);
    // This must come last, as no member may be touched afterwards.
    delete this;
}

void OrbExport::cancel()
{
    // Raised before the window closes, so the worker can already stop at its next check between
    // voices.
    signalThreadShouldExit();
    if (auto* window = getAlertWindow())
        window->exitModalState (0);
}
