/*
 * Drives a whole Main from the message thread and checks the path from a highlighted row to the
 * patch in the live processor. Voices are written to a bank file and handed to main.load, which
 * highlights the first entry. The highlight converts that voice, keeps the tree and its options
 * key in the Entry, and loads the patch into main.live, whose layout name then tells what plays.
 * Comparing cached trees tells a reused conversion from a new one. The last two tests build their
 * own Main, one to show that snapshot mode leaves this path alone and one to destroy it while a
 * note is held.
 */
#include "Librarian.h"
#include "LiveSupport.h"
#include "support/CapturedStderr.h"

#include "synth/Factory.h"
#include "synth/ParamId.h"
#include "synth/Vocabulary.h"

using TestSupport::voice;

namespace
{
/** A librarian in live mode: its own live processor and devices (none on a machine without any). */
class LiveAudition : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so none sees another's entries, toggles or
    // cached conversions.
    Main main { true };
    // Declared after main and so destroyed before it: main outlives the folder object.
    TestSupport::TempFolder files;

    // Entries come out in the order of the vector, so entry (0) is the first voice given. The file
    // name is fixed, so a second call in one test writes to the same path.
    void loadVoices (const std::vector<DX::Voice>& voices)
    {
        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "bank.syx", voices));
        main.load (list);
    }

    // The index counts loaded entries, not table rows: a search changes which rows show, but
    // SECOND stays entry 1. There is no range check, so load first.
    Entry& entry (int index) { return main.entries[(size_t) index]; }
    // Reads the processor itself rather than the table or the name field, so it shows what was
    // really loaded. It needs live mode, because main.live is null in snapshot mode.
    juce::String playing() const { return main.live->layout.name; }
    int fxType (const OrbalinProcessor& p) const { return juce::roundToInt (p.getParam (Orb::ParamId::fx (0, 0, "type"))); }

    // The notification makes the toggle's handler run before this returns, so tests can check the
    // result without pumping messages.
    void click (juce::ToggleButton& toggle) { toggle.setToggleState (! toggle.getToggleState(), juce::sendNotification); }
};

// The numbers must differ: voices made with the same number count as copies of each other, even
// under different names.
std::vector<DX::Voice> threeVoices()
{
    return { voice ("FIRST", 1), voice ("SECOND", 2), voice ("THIRD", 3) };
}
} // namespace

TEST_F (LiveAudition, BeforeAnyHighlightTheLiveProcessorHoldsTheFirstFactoryPatch)
{
    ASSERT_NE (main.live, nullptr);
    ASSERT_NE (main.converter, nullptr);
    EXPECT_EQ (playing(), Orb::Factory::name (0));
    EXPECT_FALSE (main.convertedCurrent().isValid()) << "nothing is highlighted";
    EXPECT_TRUE (main.audioButton.isEnabled());
}

TEST_F (LiveAudition, LoadingIntoAnEmptyListConvertsTheFirstVoiceAndPlaysIt)
{
    loadVoices (threeVoices());
    EXPECT_EQ (main.highlightedEntry(), 0);
    EXPECT_EQ (playing(), "FIRST");
    // Effects count 1 and level counts 2 in the key, so both on gives 1 + 2 = 3.
    EXPECT_EQ (entry (0).convertedKey, 3) << "both options are on at first";
    ASSERT_TRUE (entry (0).converted.isValid());
    EXPECT_TRUE (entry (0).converted.hasType ("Orbalin"));
    // The mark for "nothing cached" is -1 because 0 is a real key, the one with both options off.
    for (int i : { 1, 2 })
        EXPECT_EQ (entry (i).convertedKey, -1) << "only what is highlighted converts";

    // The live processor holds a copy: it plays the converted patch with its effects.
    EXPECT_EQ (fxType (*main.live), (int) Orb::Chorus);
    EXPECT_EQ (main.live->layout.usedInsts(), 6);
}

TEST_F (LiveAudition, TheOptionsKeyFollowsTheTwoToggles)
{
    struct Case
    {
        bool effects, level;
        int key;
    };
    const Case cases[] = { { true, true, 3 }, { false, true, 2 }, { true, false, 1 }, { false, false, 0 } };
    loadVoices (threeVoices());
    for (const auto& c : cases)
    {
        // Without a notification no handler runs, so the conversion checked below comes from the
        // direct call to convertedCurrent.
        main.effectsToggle.setToggleState (c.effects, juce::dontSendNotification);
        main.levelToggle.setToggleState (c.level, juce::dontSendNotification);
        EXPECT_EQ (main.options().effects, c.effects);
        EXPECT_EQ (main.options().level, c.level);
        // Called for its effect on the cache of entry 0, which the load highlighted. The keys run
        // 3, 2, 1, 0, so from the second case on each differs from the one cached before.
        main.convertedCurrent();
        EXPECT_EQ (entry (0).convertedKey, c.key);
    }
}

TEST_F (LiveAudition, AVoiceConvertsOncePerOptionsKeyAndAgainAfterTheKeyChanges)
{
    loadVoices (threeVoices());
    // A ValueTree is a handle to shared data, and == asks whether two handles share it. An equal
    // tree from a new conversion would therefore compare as different, and holding this handle
    // keeps the old data alive for the comparison.
    const auto first = entry (0).converted;

    main.table.selectRow (1);
    EXPECT_EQ (playing(), "SECOND");
    main.table.selectRow (0);
    EXPECT_EQ (playing(), "FIRST");
    EXPECT_EQ (entry (0).converted, first) << "highlighting again reuses the cache";

    click (main.effectsToggle); // off: converts the highlighted voice again, without effects
    EXPECT_EQ (entry (0).convertedKey, 2);
    EXPECT_NE (entry (0).converted, first);
    EXPECT_EQ (fxType (*main.live), (int) Orb::None);
    const auto second = entry (0).converted;

    // Row 1 was cached under key 3 on the earlier visit, which no longer matches now that effects
    // are off.
    main.table.selectRow (1);
    EXPECT_EQ (entry (1).convertedKey, 2) << "the other voice converts again with the new key";
    main.table.selectRow (0);
    EXPECT_EQ (entry (0).converted, second);

    click (main.effectsToggle); // on again: one cache per entry, so a third conversion
    EXPECT_EQ (entry (0).convertedKey, 3);
    EXPECT_NE (entry (0).converted, first);
    EXPECT_NE (entry (0).converted, second);
    EXPECT_EQ (fxType (*main.live), (int) Orb::Chorus);
}

TEST_F (LiveAudition, WithSeveralRowsSelectedTheLastSelectedOneIsShownAndPlayed)
{
    loadVoices (threeVoices());
    main.table.selectRow (2);
    // The third argument keeps the rows already selected; by default selectRow clears them first.
    main.table.selectRow (0, false, false); // added to the selection last
    EXPECT_EQ (main.table.getNumSelectedRows(), 2);
    EXPECT_EQ (main.highlightedEntry(), 0);
    EXPECT_EQ (playing(), "FIRST");

    main.table.selectRow (1, false, false);
    // The view points at the entry inside main.entries, so the addresses can be compared.
    EXPECT_EQ (main.voiceView.entry, &entry (1));
    EXPECT_EQ (main.nameField.getText(), "SECOND");
    EXPECT_EQ (playing(), "SECOND");
}

TEST_F (LiveAudition, ClickingTheTableBackgroundKeepsTheLastPatchPlaying)
{
    loadVoices (threeVoices());
    main.table.selectRow (2);
    main.table.deselectAllRows(); // what a click on the table's background does
    EXPECT_EQ (main.highlightedEntry(), -1);
    EXPECT_EQ (main.voiceView.entry, nullptr);
    EXPECT_FALSE (main.nameField.isEnabled());
    EXPECT_FALSE (main.savePatchButton.isEnabled());
    // Deselecting empties the view and disables the editing controls, but the live processor keeps
    // its patch.
    EXPECT_EQ (playing(), "THIRD");
    EXPECT_FALSE (main.convertedCurrent().isValid());

    click (main.levelToggle); // with nothing highlighted an option click loads nothing
    EXPECT_EQ (playing(), "THIRD");
}

TEST_F (LiveAudition, ARebuildLoadsTheCachedPatchAgainWithoutConverting)
{
    loadVoices (threeVoices());
    main.table.selectRow (1);
    const auto cached = entry (1).converted;
    // A marker: only loading the patch again can put SECOND back, so the check below proves the
    // reload even though the cached tree stays the same.
    main.live->layout.name = "something else";

    // The field reports its change through the message queue, so the filter does not run until the
    // messages are pumped.
    main.searchField.setText ("S", true); // still shows SECOND and FIRST
    TestSupport::pumpMessages();
    EXPECT_EQ (main.highlightedEntry(), 1);
    EXPECT_EQ (playing(), "SECOND");
    EXPECT_EQ (entry (1).converted, cached);

    main.searchField.setText ("THIRD", true); // hides the highlighted row
    TestSupport::pumpMessages();
    EXPECT_EQ (main.highlightedEntry(), -1);
    EXPECT_EQ (playing(), "SECOND") << "nothing is unloaded";
}

TEST_F (LiveAudition, RenamingChangesTheTableAtOnceAndTheSoundAtTheNextHighlight)
{
    loadVoices (threeVoices());
    main.table.selectRow (1);
    const auto before = entry (1).converted;

    main.nameField.setText ("RENAMED", true);
    TestSupport::pumpMessages();
    EXPECT_EQ (entry (1).voice.name, "RENAMED");
    // The converted patch carries the voice's name, so a tree cached before the rename would bring
    // the old name back.
    EXPECT_EQ (entry (1).convertedKey, -1) << "a rename drops the cache";
    EXPECT_EQ (playing(), "SECOND") << "the live processor is not reloaded";

    // Row 1 is highlighted already; leaving it and coming back makes the new highlight that
    // converts and loads.
    main.table.selectRow (0);
    main.table.selectRow (1);
    EXPECT_EQ (main.nameField.getText(), "RENAMED");
    EXPECT_EQ (playing(), "RENAMED");
    EXPECT_NE (entry (1).converted, before);
    EXPECT_EQ (entry (1).convertedKey, 3);

    // Setting the field's text on a highlight is not a rename.
    const auto cached = entry (1).converted;
    main.table.selectRow (0);
    main.table.selectRow (1);
    // Delivers any change message the field may have queued; without this the check could pass
    // before a false rename arrived.
    TestSupport::pumpMessages();
    EXPECT_EQ (entry (1).converted, cached);
}

TEST_F (LiveAudition, RenamingAVoiceRenamesItInTheCopyTextsOfItsCopies)
{
    auto a = voice ("ORIGINAL", 7);
    auto b = voice ("DOUBLE", 7);
    auto c = voice ("OTHER", 8);
    loadVoices ({ a, b, c });
    ASSERT_EQ (entry (1).copyOf, "ORIGINAL (bank 1)");

    main.table.selectRow (0);
    main.nameField.setText ("NEW NAME", true);
    TestSupport::pumpMessages();
    // The text names the original, so it has to be made again when the original is renamed, not
    // only at loading.
    EXPECT_EQ (entry (1).copyOf, "NEW NAME (bank 1)");
    EXPECT_TRUE (entry (0).copyOf.isEmpty());
    EXPECT_TRUE (entry (2).copyOf.isEmpty());
}

TEST_F (LiveAudition, OnScreenKeysReachThePlayersCollectorStampedInSeconds)
{
    // With or without a device, the collector takes the keys without complaint. Its assertion
    // would print to stderr, so stderr is watched while the keys go in.
    TestSupport::CapturedStderr printed;
    main.keyboardState.noteOn (1, 60, 0.5f);
    main.keyboardState.noteOff (1, 60, 0.9f);
    const auto text = printed.text();
    EXPECT_FALSE (text.contains ("Assertion")) << text;

    if (main.deviceManager.getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "a device runs the player and takes the messages itself";

    juce::MidiBuffer block;
    // Does the device's part by hand: it takes out the waiting messages as one block of 4800
    // samples.
    main.player.getMidiMessageCollector().removeNextBlockOfMessages (block, 4800);
    std::vector<juce::MidiMessage> got;
    for (const auto m : block)
        got.push_back (m.getMessage());
    ASSERT_EQ (got.size(), 2u);
    EXPECT_TRUE (got[0].isNoteOn());
    EXPECT_EQ (got[0].getNoteNumber(), 60);
    // The velocity becomes a MIDI byte: 0.5 * 127 = 63.5, rounded to 64.
    EXPECT_EQ (got[0].getVelocity(), juce::MidiMessage::floatValueToMidiByte (0.5f));
    EXPECT_TRUE (got[1].isNoteOff());
    // The release above was given 0.9, so a 0 here shows that the value is dropped on the way.
    EXPECT_EQ (got[1].getVelocity(), 0) << "a note-off always carries velocity 0";
}

TEST_F (LiveAudition, WithoutAnAudioDeviceTheLogSaysSoAndEverythingElseWorks)
{
    if (main.deviceManager.getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "this machine has an audio device: " << main.deviceManager.getCurrentAudioDevice()->getName();

    const auto lines = juce::StringArray::fromLines (main.logView.getText());
    ASSERT_GE (lines.size(), 2);
    EXPECT_TRUE (lines[0] == "Audio: no output device found; choose one with Audio and MIDI..."
                 || lines[0].startsWith ("Audio: "))
        << lines[0];
    EXPECT_TRUE (lines[1].startsWith ("Add DX7 .syx banks"));
    EXPECT_TRUE (main.audioButton.isEnabled()) << "another device can be chosen";

    // Converting and loading need no audio callback, so the patch reaches the live processor even
    // where nothing can be heard.
    loadVoices (threeVoices());
    EXPECT_EQ (playing(), "FIRST");
}

TEST_F (LiveAudition, TheAudioAndMidiDialogShowsTheSelectorAndGoesWithMain)
{
    TestSupport::ignoreXErrorsAsTheProgramDoes();
    auto& desktop = juce::Desktop::getInstance();
    // The desktop may hold other windows already, so the checks count from here.
    const int before = desktop.getNumComponents();
    main.audioButton.onClick();
    ASSERT_EQ (desktop.getNumComponents(), before + 1);

    juce::DialogWindow* dialog = nullptr;
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            dialog = d;
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Audio and MIDI");
    EXPECT_FALSE (dialog->isResizable());
    EXPECT_TRUE (dialog->isUsingNativeTitleBar());
    auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (dialog->getContentComponent());
    ASSERT_NE (selector, nullptr);
    EXPECT_GE (selector->getWidth(), 520) << "the selector fits its height to what it shows";

    main.audioButton.onClick(); // a second click brings the open one forward
    EXPECT_EQ (desktop.getNumComponents(), before + 1);

    // A SafePointer turns null when its component is deleted, so it can show that closing the
    // other Main's dialog left this one open.
    juce::Component::SafePointer<juce::DialogWindow> watch (dialog);
    {
        // The inner scope destroys this Main at its brace, while the fixture's Main and its dialog
        // live on.
        Main other (true);
        other.audioButton.onClick();
        EXPECT_EQ (desktop.getNumComponents(), before + 2);
    }
    EXPECT_EQ (desktop.getNumComponents(), before + 1) << "a Main that goes closes its own dialog";
    EXPECT_NE (watch.getComponent(), nullptr);
}

//==============================================================================
TEST (LiveAuditionSnapshot, SnapshotModeConvertsAndPlaysNothing)
{
    Main main (false);
    TestSupport::TempFolder files;
    juce::Array<juce::File> list;
    list.add (TestSupport::writeVoices (files / "bank.syx", { voice ("ONE", 1), voice ("TWO", 2) }));
    main.load (list);

    EXPECT_EQ (main.live, nullptr);
    ASSERT_NE (main.converter, nullptr) << "the converter exists in both modes";
    EXPECT_FALSE (main.audioButton.isEnabled());
    EXPECT_EQ (main.highlightedEntry(), 0);
    EXPECT_EQ (main.nameField.getText(), "ONE");

    // A new highlight, an option click and keys are what would convert or play in live mode; here
    // they must leave the caches empty and the player without a processor.
    main.table.selectRow (1);
    main.effectsToggle.setToggleState (false, juce::sendNotification);
    main.keyboardState.noteOn (1, 60, 1.0f);
    main.keyboardState.noteOff (1, 60, 0.0f);
    for (const auto& e : main.entries)
    {
        EXPECT_EQ (e.convertedKey, -1);
        EXPECT_FALSE (e.converted.isValid());
    }
    EXPECT_EQ (main.player.getCurrentProcessor(), nullptr);

    // Asked directly (as "Save patch..." does), the converter still converts.
    const auto tree = main.convertedCurrent();
    EXPECT_TRUE (tree.hasType ("Orbalin"));
    // Effects were switched off above and level is still on, so the key is 0 + 2 = 2, stored in
    // the highlighted entry 1.
    EXPECT_EQ (main.entries[1].convertedKey, 2);
    EXPECT_EQ (main.converter->layout.name, "TWO");
}

TEST (LiveAuditionTearDown, MainDetachesThePlayerBeforeItsProcessorsGo)
{
    for (int i = 0; i < 3; ++i)
    {
        // Held by pointer so that reset below picks the moment of destruction, with the temporary
        // folder still in place.
        auto main = std::make_unique<Main> (true);
        TestSupport::TempFolder files;
        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "bank.syx", { voice ("ONE", i) }));
        main->load (list);
        EXPECT_EQ (main->player.getCurrentProcessor(), main->live.get());
        // The note is never released, so where a device runs, Main can go while a voice is still
        // sounding.
        main->keyboardState.noteOn (1, 64, 0.7f);
        main.reset(); // no callback may reach a deleted processor (the sanitizers would tell)
    }
}
