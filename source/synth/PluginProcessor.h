#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "synth/Engine.h"
#include "synth/Layout.h"
#include "synth/Routing.h"
#include "synth/Settings.h"

#include <atomic>
#include <memory>
#include <vector>

/** What an offline audition measured. */
struct AuditionResult
{
    float rms = 0.0f;          // of the mono sum over the requested length
    float peak = 0.0f;         // largest absolute sample of either channel
    float dc = 0.0f;           // absolute mean of the mono sum
    float brightnessHz = 0.0f; // frequency of a sine with the same first-difference ratio
    bool ok = true;            // false when the output stopped being finite
};

/** The synthesizer's audio processor: parameters, layout, routings, engine, bank and undo.

    Every operation except processBlock and acquireRouting runs on the thread that owns the
    processor's edits: the message thread, or a worker thread for a processor that no audio
    device runs (see createForWorker).
*/
class OrbalinProcessor : public juce::AudioProcessor,
                         public juce::ChangeBroadcaster,
                         public juce::Timer
{
public:
    OrbalinProcessor();
    ~OrbalinProcessor() override;

    /** Destroys a processor on the message thread, so that no timer of its own or of its
        parameter tree can fire while it goes. Safe to use from any thread. */
    struct MessageThreadRelease
    {
        void operator() (OrbalinProcessor* processor) const noexcept;
    };

    using WorkerPtr = std::unique_ptr<OrbalinProcessor, MessageThreadRelease>;

    /** A processor for a worker thread: built there, released on the message thread. It starts
        with the default patch and an empty bank: a worker converts and auditions patches, and
        fifteen factory patch trees on each of many workers would only take memory. */
    static WorkerPtr createForWorker();

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void timerCallback() override;

    //==============================================================================
    // Routing hand-off

    /** Compiles the layout, publishes the routing, then sends a change message. */
    void layoutChanged();

    /** How many times layoutChanged has run: a panel that polls parameters tells by it whether a
        change came with a new layout (a loaded patch, an undo) or alone. Message thread only. */
    int layoutChanges() const noexcept { return layoutChangeCount; }

    /** Makes a compiled routing live; the old ones stay until the clean-up frees them. */
    void publish (std::unique_ptr<Orb::Routing> routing);

    /** Audio thread: the routing to render this block with, announced as in use. */
    const Orb::Routing* acquireRouting() noexcept;

    /** Frees every published routing that is neither live nor in use. */
    void freeUnusedRoutings();

    /** How many published routings are still held. */
    int numRoutings() const;

    //==============================================================================
    // Editing by code

    void setParam (const juce::String& id, float plainValue);
    float getParam (const juce::String& id) const;
    void resetAllParams();

    int placeInstance (int def, int column, int row);
    bool replaceInstance (int slot, int def);
    int connect (int from, int to);
    int addOperator();
    bool unlinkInstance (int slot);

    void pushUndo();
    bool undo();
    int undoDepth() const { return (int) undoStack.size(); }

    static constexpr int maxUndo = 30;

    //==============================================================================
    // Patch, bank and host state

    juce::ValueTree saveState() const;
    void loadState (const juce::ValueTree& tree);

    bool savePatchFile (const juce::File& file) const;
    bool loadPatchFile (const juce::File& file);

    static std::vector<juce::ValueTree> readBank (const juce::File& file, juce::String& name);
    /** A bank's tree named name, its patches still to be added: the form of every bank file. */
    static juce::ValueTree bankTree (const juce::String& name);
    /** The largest patch or bank file the readers take; nothing writes a larger bank. */
    static constexpr juce::int64 maxFileBytes = 256 * 1024 * 1024;
    bool saveBankFile (const juce::File& file);
    bool loadBankFile (const juce::File& file);
    void loadFactoryBank();
    void banksChanged();

    juce::String patchName (int index) const;
    void selectPatch (int index);
    void storeCurrentPatch();
    void addPatchToBank();
    bool removePatchFromBank();

    int bankSize() const { return (int) bank.size(); }
    /** A copy of the stored patch tree at index, or an invalid tree outside the bank. */
    juce::ValueTree bankPatch (int index) const;
    const juce::String& getBankName() const { return bankName; }
    const juce::File& getBankFile() const { return bankFile; }

    //==============================================================================
    /** Renders the current patch offline on a private engine and measures it. */
    AuditionResult audition (const std::vector<int>& notes, double hold, double tail) const;

    //==============================================================================
    juce::AudioProcessorValueTreeState params;

private:
    Orb::ParamReader reader;
    Orb::Settings settings;

public:
    Orb::Engine engine;
    Orb::Layout layout;

private:
    std::vector<std::unique_ptr<Orb::Routing>> routings;
    std::atomic<Orb::Routing*> live { nullptr };
    std::atomic<Orb::Routing*> inUse { nullptr };
    juce::CriticalSection routingLock;

    std::vector<juce::ValueTree> bank;
    juce::String bankName;
    juce::File bankFile;
    std::vector<juce::ValueTree> undoStack;

public:
    std::atomic<double> hostBpm { 120.0 };

private:
    int currentProgram = 0;
    int layoutChangeCount = 0;

    // Right channel for a mono bus, sized in prepareToPlay.
    std::vector<float> scratch;
    // The offline audition's own engine, made by the first audition and reset by each later one
    // (only audition touches it, on the thread that owns the processor's edits).
    mutable std::unique_ptr<Orb::Engine> auditionEngine;
    // Without a timer (a processor built off the message thread) publishing cleans up.
    bool cleansOnPublish = false;

    enum class StartingBank { factory, none };
    explicit OrbalinProcessor (StartingBank startingBank);

    void renderRange (juce::AudioBuffer<float>& buffer, int from, int to, const Orb::Routing& r) noexcept;
    void handleMidi (const juce::uint8* data, int numBytes, const Orb::Routing& r) noexcept;
    void programChanged();
    juce::ValueTree sanitisedParams (const juce::ValueTree& paramsTree) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (OrbalinProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbalinProcessor)
};

/** A new processor, owned by the caller. */
juce::AudioProcessor* createPluginFilter();
