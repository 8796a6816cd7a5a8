#pragma once

#include "app/Entry.h"
#include "app/FolderReveal.h"
#include "app/Table.h"
#include "app/VoiceView.h"
#include "dx7/DX7Convert.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/Look.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class OrbExport;

/** Where exports go unless another folder is chosen: "Orbalin_X/DX7 Imports" in the user's
    documents folder. Nothing is created. */
juce::File defaultOutput();

/** The librarian: the voice list with its table, search, ticks and copy marks, the controls,
    the voice view, the keyboard and the log. The whole content of the main window, and in snapshot
    mode the component rendered to a picture. Message thread only.

    The list, the controls and the table are public so that the program's other parts and the
    tests can drive them as the user would. */
class Main : public juce::Component,
             public juce::FileDragAndDropTarget,
             public juce::TableListBoxModel,
             public juce::MidiKeyboardState::Listener
{
public:
    /** live: true for the window, false for snapshot mode (no audio, no devices). */
    explicit Main (bool live);
    ~Main() override;

    /** The least size at which every row of the voice view (all six operators and the first
        line of the notes) and the count line stay whole. */
    static constexpr int smallestWidth = 1150, smallestHeight = 840;

    //==============================================================================
    // The voice list.

    /** Loads one file, or every .syx file under a folder, and appends its voices. Callers follow
        with changed(). */
    void add (const juce::File& fileOrFolder);

    /** Marks copies, rebuilds the shown rows and refreshes the summaries. */
    void changed();

    /** Applies the search text; the highlighted entry stays highlighted when still shown. */
    void rebuildView();

    /** Indices into entries of the selected rows, in row order. */
    std::vector<int> highlighted() const;

    /** Index into entries of the last selected row, or -1 when nothing shown is selected. */
    int highlightedEntry() const;

    void removeHighlighted();
    void clear();
    void updateSummaries();

    /** Synthesizer patches per bank, from the "Patches per bank" choice. */
    int bankSize() const;

    /** "Select all" (true) and "Deselect all" (false): the shown entries. */
    void tickShown (bool ticked);

    /** "Tick chosen" (true) and "Untick chosen" (false): the highlighted entries. */
    void tickHighlighted (bool ticked);

    /** Space in the table: ticks every highlighted entry when one of them is unticked, else
        unticks them all. */
    void toggleHighlighted();

    void untickCopies();

    /** A click on the tick box of a shown row, after the table's own selection handling. */
    void tickClicked (int row);

    /** add() for each file, then changed(); highlights row 0 when the list was empty before. */
    void load (const juce::Array<juce::File>& files);

    /** Appends one line to the log. */
    void log (const juce::String& line);

    /** Opens the chooser that adds banks (false) or one folder (true). */
    void pick (bool folder);

    //==============================================================================
    // Exports, patch saving and the output folder (MainExport.cpp).

    /** The export-name field as the stem of every export file name. */
    juce::String base() const;

    /** Copies of the ticked voices, in list order. */
    std::vector<DX::Voice> tickedVoices() const;

    /** What "Export DX7 sysex" would write for the ticked voices. */
    juce::Array<juce::File> sysexTargets() const;

    /** Runs then at once when none of the targets exists; otherwise asks in the "Replace what's
        there?" box, and runs it after "Replace". */
    void confirmThen (const juce::Array<juce::File>& targets, std::function<void()> then);

    /** "Export DX7 sysex" once confirmed: writes the banks (and single voices) at once. */
    void exportSysex();

    /** "Output folder...": a chooser for the folder exports go to. */
    void chooseOutputFolder();

    /** Where both exports go from now on; the folder label shows it. */
    void setOutputFolder (const juce::File& folder);

    /** "Show": creates the output folder when missing and shows it in the file manager; logs
        when the folder cannot be made or no file manager can show it. */
    void showOutputFolder();

    /** What "Export Orbalin_X" would write for the ticked voices. */
    juce::Array<juce::File> orbTargets() const;

    /** "Export Orbalin_X" once confirmed: starts the export thread with its progress window. */
    void startOrb();

    /** True from the start of a synthesizer export until its lines are logged. */
    bool exportRunning() const { return orbExport != nullptr; }

    /** For a quit: cancels a running export and calls afterwards once its thread has ended and
        its lines are logged; calls it at once when no export runs. */
    void finishExportThen (std::function<void()> afterwards);

    /** "Save patch...": the highlighted voice, converted with the current options, through a
        save chooser. */
    void savePatch();

    /** Where "Save patch..." suggests saving the highlighted voice: its legal name (or "DX7 voice")
        and ".orbalin", in the "Orbalin_X" documents folder. */
    juce::File suggestedPatchFile() const;

    /** The end of "Save patch...": writes the patch file (".orbalin" added when the name lacks
        it, asking before that replaces a file) and logs the result. */
    void savePatchAs (const juce::File& chosen, const juce::ValueTree& patch);

    //==============================================================================
    // Live audition.

    /** The two conversion options, from "Add chorus and reverb" and "Level the patches". */
    DX::Options options() const;

    /** The highlighted voice converted with the current options: the entry's cached patch tree
        while its options key matches, else a new conversion in the converter. Invalid when
        nothing is highlighted. */
    juce::ValueTree convertedCurrent();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void sortOrderChanged (int columnId, bool isForwards) override;
    juce::String getCellTooltip (int row, int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

    //==============================================================================
    Orb::UI::Look look;

    std::vector<Entry> entries;
    std::vector<int> view;          // indices into entries of the shown rows, in list order
    juce::StringArray loadedFiles;  // full paths read successfully since the last "Clear"
    int nextSerial = 0;
    int loadThreads = 0;            // threads that read and assess files; 0 for one per core

    juce::File outputFolder;
    bool dragOver = false;
    std::unique_ptr<juce::FileChooser> chooser;
    OrbExport* orbExport = nullptr; // the running synthesizer export, which deletes itself
    juce::Rectangle<int> voicePanel, exportPanel, banksPanel, sysexPanel;

    juce::TextButton addBanksButton { "Add banks..." }, addFolderButton { "Add a folder..." },
        removeButton { "Remove" }, clearButton { "Clear" }, selectAllButton { "Select all" },
        deselectAllButton { "Deselect all" }, tickButton { "Tick chosen" },
        untickButton { "Untick chosen" }, untickCopiesButton { "Untick copies" },
        outputFolderButton { "Output folder..." }, showButton { "Show" },
        exportBanksButton { "Export Orbalin_X" }, exportSysexButton { "Export DX7 sysex" },
        audioButton { "Audio and MIDI..." }, savePatchButton { "Save patch..." };

    juce::ToggleButton effectsToggle { "Add chorus and reverb" }, levelToggle { "Level the patches" },
        singlePatchesToggle { "Also write single .orbalin patches" },
        singleVoicesToggle { "Also write single-voice .syx files" };

    juce::Label countLabel, folderLabel, bankSummaryLabel, sysexSummaryLabel, sysexInfoLabel,
        nameLabel, exportNameLabel, bankSizeLabel;

    juce::TextEditor searchField, nameField, exportNameField, logView;
    juce::ComboBox bankSizeBox;

    Table table;
    VoiceView voiceView;

    std::unique_ptr<OrbalinProcessor> converter; // converts the highlighted voice; never on a device
    std::unique_ptr<OrbalinProcessor> live;      // plays it; only in live mode
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player { false };

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };
    juce::TooltipWindow tooltips { this, 700 };

    /** While one is alive, log lines wait and are appended in one piece when the last one goes:
        a text editor appends one line in time proportional to all the text it already holds, so
        code that logs many lines at once holds one. */
    struct LogBatch
    {
        explicit LogBatch (Main& m);
        ~LogBatch();
        Main& main;
        JUCE_DECLARE_NON_COPYABLE (LogBatch)
    };

private:

    struct SoundKeyHash
    {
        size_t operator() (const SoundKey& key) const noexcept;
    };

    int highlightedSerial() const;
    int tickedCount() const;
    int bankSizeFor (int ticked) const;
    void markCopies();
    void changed (int keepSerial);
    void rebuildView (int keepSerial);
    void showHighlight();
    void ticksChanged();

    /** Makes "#" and "Voice" at least wide enough for the widest number the shown rows hold. */
    void fitNumberColumns();
    void flushLog();

    void openAudio();
    void closeAudio();
    void playHighlighted();
    void showAudioDialog();

    bool liveMode = false;
    std::unordered_set<juce::String> loadedPaths;                       // loadedFiles, for lookup
    struct BankFile;
    static void filesOf (const juce::File& fileOrFolder, std::vector<BankFile>& files);
    void addFiles (const std::vector<BankFile>& files);
    int soundOf (const SoundKey& key, const DX::Report& report);

    // Every sound met since the last "Clear", numbered, with its assessment (which ignores the
    // name), so that voices that sound the same are assessed once and compared as numbers.
    std::unordered_map<SoundKey, int, SoundKeyHash> soundNumbers;
    std::vector<DX::Report> soundReports;
    std::array<int, 2> numberColumnLeast {}; // the least widths of "#" and "Voice" in the header
    int logHolds = 0;
    juce::MemoryOutputStream pendingLog; // a String would be copied whole for every line added
    std::function<void()> afterExport; // what a quit asked for once the export has ended
    juce::Component::SafePointer<juce::DialogWindow> audioDialog; // "Audio and MIDI", while open
    FolderReveal folderReveal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Main)
};
