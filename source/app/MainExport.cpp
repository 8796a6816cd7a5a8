/*
 * Turns the ticked voices into DX7 sysex files or synthesizer banks, and the highlighted voice
 * into a single patch file. An export reads its choices from the controls. Sysex is written before
 * the call returns, while banks are made on a thread of their own that reports back through a
 * callback. File choosers and replace questions are asynchronous too, so what follows the user's
 * answer is passed along as a function. At most one bank export runs at a time, and orbExport is
 * non-null exactly while it does.
 */
#include "app/MainComponent.h"

#include "app/DX7Export.h"
#include "app/ExportFiles.h"
#include "app/ExportNames.h"
#include "app/OrbExport.h"
#include "app/OutputFolder.h"

juce::String Main::base() const
{
    return exportBase (exportNameField.getText());
}

std::vector<DX::Voice> Main::tickedVoices() const
{
    std::vector<DX::Voice> voices;
    for (const auto& e : entries)
        if (e.ticked)
            voices.push_back (e.voice);
    return voices;
}

juce::Array<juce::File> Main::sysexTargets() const
{
    // The leading :: picks the free function; inside this method the plain name would find the
    // member itself.
    return ::sysexTargets (tickedCount(), outputFolder, base(), singleVoicesToggle.getToggleState());
}

void Main::confirmThen (const juce::Array<juce::File>& targets, std::function<void()> then)
{
    const auto message = replaceQuestion (outputFolder, targets);
    if (message.isEmpty())
    {
        then();
        return;
    }

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Replace what's there?")
                             .withMessage (message)
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    // The box is answered after this method has returned, and the component may be gone by then.
    // The weak pointer turns a late answer into nothing instead of a call into a deleted object.
    juce::Component::SafePointer<Main> safe (this);
    juce::AlertWindow::showAsync (options, [safe, then = std::move (then)] (int result)
    {
        if (result == 1 && safe != nullptr)
            then();
    });
}

void Main::exportSysex()
{
    const auto voices = tickedVoices();
    if (voices.empty())
        return;

    // Declared before the loop so that its destructor appends all the lines in one piece.
    LogBatch batch (*this);
    for (const auto& line : ::exportSysex (voices, outputFolder, base(), singleVoicesToggle.getToggleState()))
        log (line);
}

void Main::chooseOutputFolder()
{
    // Kept in a member because launchAsync returns at once and the chooser must live until it is
    // answered. Assigning a new one destroys any earlier chooser.
    chooser = std::make_unique<juce::FileChooser> ("Where exports go", outputFolder, juce::String(), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [this] (const juce::FileChooser& c)
                          {
                              const auto chosen = c.getResult();
                              // A cancelled chooser returns an empty File, which leaves the
                              // current folder as it is.
                              if (chosen != juce::File())
                                  setOutputFolder (chosen);
                          });
}

void Main::setOutputFolder (const juce::File& folder)
{
    outputFolder = folder;
    folderLabel.setText (outputFolder.getFullPathName(), juce::dontSendNotification);
}

void Main::showOutputFolder()
{
    const auto folder = outputFolder;
    folder.createDirectory();
    // Tests the outcome, not the attempt: a folder that already exists passes, and a plain file
    // standing at that path fails.
    if (! folder.isDirectory())
    {
        log ("Couldn't create " + folder.getFullPathName());
        return;
    }
    // The folder is captured by value, so a late failure names the folder that was asked for even
    // if outputFolder has changed since.
    folderReveal.show (folder, [this, folder] { log ("No file manager could show " + folder.getFullPathName()); });
}

//==============================================================================
juce::Array<juce::File> Main::orbTargets() const
{
    return orbExportTargets (tickedCount(), bankSize(), outputFolder, base(), singlePatchesToggle.getToggleState());
}

void Main::startOrb()
{
    if (exportRunning())
        return;

    // The job holds its own copies of the voices and choices, so ticks or options changed during
    // the export do not reach the thread.
    OrbExportJob job;
    job.voices = tickedVoices();
    if (job.voices.empty())
        return;
    job.folder = outputFolder;
    job.baseName = base();
    job.perBank = bankSize();
    job.options = options();
    job.singles = singlePatchesToggle.getToggleState();

    // A bank too large to read back is refused before anything is trashed or written.
    auto why = orbBankSizeRefusal (job);
    // The folder is prepared only when the size check passed, so a refused job leaves the disk
    // untouched.
    if (why.isEmpty())
        why = prepareOutputFolder (outputFolder);
    if (why.isNotEmpty())
    {
        log (why);
        return;
    }

    // An earlier export's folder goes to the trash first, and so does a file standing where the
    // folder of single patches must go. When one cannot, the export does not start.

    const auto singles = singlePatchesFolder (job.folder, job.baseName);
    // With 70 voices, 32 per bank and single patches on, the targets are three bank files and one
    // folder. An ordinary file under a bank's name stays where it is until its bank is written.
    for (const auto& target : orbTargets())
    {
        if (target.isDirectory() || target == singles)
        {
            if (auto moved = moveOutOfTheWay (target); moved.isNotEmpty())
            {
                log (moved);
                return;
            }
        }
    }

    exportBanksButton.setEnabled (false);
    log ("Exporting " + juce::String ((int) job.voices.size()) + " voices as Orbalin_X banks into "
         + outputFolder.getFullPathName());

    juce::Component::SafePointer<Main> safe (this);
    orbExport = new OrbExport (std::move (job), [safe] (const OrbExportResult& result, bool cancelled)
    {
        auto* main = safe.getComponent();
        if (main == nullptr)
            return;

        {
            // The inner scope ends the batch, so the lines are in the log before a waiting quit
            // goes on.
            LogBatch batch (*main);
            // The run repeats the size and folder checks on its thread, so it can still refuse
            // after both passed here.
            if (result.refusal.isNotEmpty())
                main->log (result.refusal);
            for (const auto& line : result.lines)
                main->log (line);
            if (result.failed > 0)
                main->log (failedLine (result.failed, result.files));
            if (cancelled)
                main->log ("Stopped.");
            else if (result.failed == 0 && result.refusal.isEmpty())
                main->log ("Done. In Orbalin_X, click Load bank and choose one of these.");
        }

        // Cleared first, so that exportRunning() is false for the calls below. The export object
        // deletes itself once this callback returns.
        main->orbExport = nullptr;
        main->updateSummaries();
        // Moved into a local, which stays alive even if the call destroys the window; nothing
        // touches main afterwards.
        if (auto afterwards = std::move (main->afterExport))
            afterwards();
    });
    orbExport->launchThread (juce::Thread::Priority::normal);
}

void Main::finishExportThen (std::function<void()> afterwards)
{
    if (! exportRunning())
    {
        if (afterwards != nullptr)
            afterwards();
        return;
    }
    // Stored before the cancel, because the completion callback picks it up from here. A second
    // request replaces the first.
    afterExport = std::move (afterwards);
    // Only asks the thread to stop and closes its window; the export ends later, in its callback.
    orbExport->cancel();
}

//==============================================================================
void Main::savePatch()
{
    const int index = highlightedEntry();
    const auto tree = convertedCurrent();
    if (index < 0 || ! tree.isValid())
        return;

    // The chooser keeps its own copy: later conversions of the entry do not change it.
    const auto patch = tree.createCopy();
    const auto suggested = suggestedPatchFile();
    suggested.getParentDirectory().createDirectory();

    chooser = std::make_unique<juce::FileChooser> ("Save as a Orbalin_X patch", suggested, "*.orbalin", true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [this, patch] (const juce::FileChooser& c)
                          {
                              const auto chosen = c.getResult();
                              if (chosen != juce::File())
                                  savePatchAs (chosen, patch);
                          });
}

juce::File Main::suggestedPatchFile() const
{
    const int index = highlightedEntry();
    // With nothing highlighted the name is empty, and the suggestion becomes "DX7 voice.orbalin".
    const auto name = index >= 0 ? entries[(size_t) index].voice.name : juce::String();
    return defaultOutput().getParentDirectory().getChildFile (legalFileName (name, "DX7 voice") + ".orbalin");
}

void Main::savePatchAs (const juce::File& chosen, const juce::ValueTree& patch)
{
    // The extension is added, never swapped in: "E.PIANO 2" must not become "E.orbalin".
    const auto file = chosen.getFileName().endsWithIgnoreCase (".orbalin")
                          ? chosen
                          : chosen.getSiblingFile (chosen.getFileName() + ".orbalin");

    // Captures file and patch by value, since it may run from the message box after this method
    // has returned.
    const auto write = [this, file, patch]
    {
        if (writeTreeSafely (file, patch))
            log ("Saved " + file.getFullPathName() + ". In Orbalin_X, click Load patch and choose it.");
        else
            log (couldNotWrite (file));
    };

    // The chooser asked about the name it returned; a file under the longer name is asked about here.
    if (file == chosen || ! file.exists())
    {
        write();
        return;
    }

    // Reached when, say, "E.PIANO 2" was chosen and "E.PIANO 2.orbalin" already exists.
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::QuestionIcon)
                             .withTitle ("Replace what's there?")
                             .withMessage (file.getFileName() + " is already in " + file.getParentDirectory().getFileName()
                                           + ".\n\nReplace it, or cancel and save under another name.")
                             .withButton ("Replace")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);

    juce::Component::SafePointer<Main> safe (this);
    juce::AlertWindow::showAsync (options, [safe, write] (int result)
    {
        if (result == 1 && safe != nullptr)
            write();
    });
}
