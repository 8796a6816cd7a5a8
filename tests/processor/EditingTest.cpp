/*
 * Drives the processor's editing calls and checks the parameters, the layout and the published
 * routing they leave behind. Many edits touch both parameters and layout, so the tests look at
 * both, and a refused edit, reported as -1 or false, should leave them as they were. Tests that
 * write to the layout directly call layoutChanged when the routing has to follow. The last two
 * tests cover which actions clear the undo stack and start from a patch of the bank, not from the
 * empty layout the others use.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"
#include "support/TempFolder.h"

#include <functional>

using namespace ProcessorTest;
using Orb::ParamId;

namespace
{
// Every test starts with default parameters and an empty layout, so slot numbers can be predicted:
// the first instance placed gets slot 0, whose parameters begin with "in1_".
struct Editing : ::testing::Test
{
    Editing()
    {
        p.resetAllParams();
        p.layout = Orb::Layout();
        p.layoutChanged();
    }

    OrbalinProcessor p;
};
} // namespace

TEST_F (Editing, ParametersAreSetAndReadAsPlainValues)
{
    p.setParam (ParamId::path (0, "cut"), 1000.0f);
    EXPECT_NEAR (p.getParam (ParamId::path (0, "cut")), 1000.0f, 0.1f);
    EXPECT_NEAR (p.params.getParameter ("A_cut")->getValue(), 0.5f, 1e-3f); // the centre of its control

    p.setParam (ParamId::op (0, "ratio"), 8.0f);
    EXPECT_EQ (p.getParam ("op1_ratio"), 8.0f);
    // Detune holds whole numbers, so 7.4 is stored as 7. The resonance below is clamped to the top
    // of its range, 0.97.
    p.setParam (ParamId::inst (0, "detune"), 7.4f);
    EXPECT_EQ (p.getParam ("in1_detune"), 7.0f);
    p.setParam (ParamId::path (0, "res"), 5.0f);
    EXPECT_NEAR (p.getParam ("A_res"), 0.97f, 1e-6f);

    // An unknown id is ignored when set and reads as zero.
    p.setParam ("no_such_thing", 1.0f);
    EXPECT_EQ (p.getParam ("no_such_thing"), 0.0f);
}

TEST_F (Editing, ResetAllParamsPutsEveryParameterAtItsDefault)
{
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (0.77f);
    p.resetAllParams();
    for (auto* param : p.getParameters())
        EXPECT_NEAR (param->getValue(), param->getDefaultValue(), 1e-6f) << param->getName (64);
}

TEST_F (Editing, PlacingTakesTheLowestFreeSlotAndResetsItsInstanceValues)
{
    // Values left in a slot that is still free. Placing must clear them, or the new instance would
    // take over an old one's settings.
    p.setParam ("in1_rmul", 4.0f);
    p.setParam ("in1_detune", 20.0f);
    p.setParam ("in1_trim", 0.2f);

    EXPECT_EQ (p.placeInstance (0, 2, 3), 0);
    EXPECT_EQ (p.getParam ("in1_rmul"), 1.0f);
    EXPECT_EQ (p.getParam ("in1_detune"), 0.0f);
    EXPECT_EQ (p.getParam ("in1_trim"), 1.0f);
    EXPECT_EQ (p.layout.inst[0].out, -1);

    // An occupied cell changes nothing at all.
    p.setParam ("in2_trim", 0.3f);
    const auto before = normalisedValues (p);
    EXPECT_EQ (p.placeInstance (0, 2, 3), -1);
    EXPECT_EQ (normalisedValues (p), before);
    EXPECT_EQ (p.layout.usedInsts(), 1);

    // Fills columns 1 to 7 of row 4 and then row 5, clear of the instance at (2, 3). Each call
    // must return the next slot, 1 to 15.
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ (p.placeInstance (0, i % 8, i / 8 + 4), i);
    // The cell (7, 0) is empty, so this is refused only because all sixteen slots are taken.
    EXPECT_EQ (p.placeInstance (0, 7, 0), -1); // the seventeenth
}

TEST_F (Editing, ReplaceInstanceRepointsAnInstanceWithinTheDefinitions)
{
    const int slot = p.placeInstance (0, 1, 1);
    EXPECT_FALSE (p.replaceInstance (slot, 1)); // only one definition so far
    EXPECT_EQ (p.addOperator(), 1);

    // Set before the refused calls, which must leave it alone. The successful one at the end puts
    // it back to 1.
    p.setParam ("in1_trim", 0.4f);
    EXPECT_FALSE (p.replaceInstance (slot, 0)); // the same one
    EXPECT_FALSE (p.replaceInstance (slot, -1));
    EXPECT_FALSE (p.replaceInstance (5, 1));    // a free slot
    EXPECT_FALSE (p.replaceInstance (16, 1));
    EXPECT_FLOAT_EQ (p.getParam ("in1_trim"), 0.4f);

    EXPECT_TRUE (p.replaceInstance (slot, 1));
    EXPECT_EQ (p.layout.inst[(size_t) slot].def, 1);
    EXPECT_EQ (p.getParam ("in1_trim"), 1.0f);
}

TEST_F (Editing, ConnectGivesSelfLinksAndOthersTheirAmounts)
{
    for (int i = 0; i < 4; ++i)
        p.placeInstance (0, i, 0);

    const int self = p.connect (3, 3);
    EXPECT_FLOAT_EQ (p.getParam (ParamId::link (self)), 0.25f);
    const int k = p.connect (2, 3);
    EXPECT_NE (k, self);
    EXPECT_FLOAT_EQ (p.getParam (ParamId::link (k)), 0.4f);

    // A changed amount tells an existing link from a new one: connecting the same pair again
    // returns the same link and keeps 0.9, not the starting 0.4.
    p.setParam (ParamId::link (k), 0.9f);
    EXPECT_EQ (p.connect (2, 3), k);
    EXPECT_FLOAT_EQ (p.getParam (ParamId::link (k)), 0.9f);
}

TEST_F (Editing, ConnectFailsOnlyWhenAllLinksAreUsed)
{
    for (int i = 0; i < 16; ++i)
        p.placeInstance (0, i % 8, i / 8);
    // Sixteen sources to two targets make 32 links, all there are. Two of them, 0 to 0 and 1 to 1,
    // are self links.
    for (int from = 0; from < 16; ++from)
        for (int to = 0; to < 2; ++to)
            ASSERT_GE (p.connect (from, to), 0);

    EXPECT_EQ (p.connect (5, 7), -1);
    // A pair already linked needs no free link, so it still succeeds when all are used.
    EXPECT_EQ (p.connect (3, 1), p.layout.findLink (3, 1));
}

TEST_F (Editing, AddOperatorStartsTheNewDefinitionFromDefaults)
{
    // Definition 3 is now the next free one and gets leftover values below, which addOperator has
    // to replace with defaults.
    p.layout.numDefs = 3;
    for (const auto& name : Orb::opParamNames)
        p.params.getParameter (ParamId::op (3, name))->setValueNotifyingHost (0.9f);

    EXPECT_EQ (p.addOperator(), 3);
    EXPECT_EQ (p.layout.numDefs, 4);
    for (const auto& name : Orb::opParamNames)
    {
        auto* param = p.params.getParameter (ParamId::op (3, name));
        EXPECT_NEAR (param->getValue(), param->getDefaultValue(), 1e-6f) << name;
    }

    // Eight definitions are the limit. A refused call must not raise the count.
    p.layout.numDefs = 8;
    EXPECT_EQ (p.addOperator(), -1);
    EXPECT_EQ (p.layout.numDefs, 8);
}

TEST_F (Editing, UnlinkGivesAnInstanceACopyOfItsSharedDefinition)
{
    const int a = p.placeInstance (0, 0, 0);
    const int b = p.placeInstance (0, 1, 0);
    // Values unlike the defaults, so a new definition that was merely reset would not pass as a
    // copy.
    p.setParam ("op1_ratio", 9.0f);
    p.setParam ("op1_c2", 0.123f);
    p.setParam ("op1_lp", 3.5f);

    EXPECT_FALSE (p.unlinkInstance (7)); // free slot
    EXPECT_TRUE (p.unlinkInstance (b));
    EXPECT_EQ (p.layout.numDefs, 2);
    EXPECT_EQ (p.layout.inst[(size_t) a].def, 0);
    EXPECT_EQ (p.layout.inst[(size_t) b].def, 1);
    for (const auto& name : Orb::opParamNames)
        EXPECT_EQ (p.getParam (ParamId::op (1, name)), p.getParam (ParamId::op (0, name))) << name;

    EXPECT_FALSE (p.unlinkInstance (b)); // now the only one of its definition

    // This instance shares definition 0 with the first one, so it could be unlinked if the count
    // of 8 did not leave no room.
    const int c = p.placeInstance (0, 2, 0);
    p.layout.numDefs = 8;
    EXPECT_FALSE (p.unlinkInstance (c)); // no definition left
}

TEST_F (Editing, UndoKeepsThirtySnapshotsAndRestoresNewestFirst)
{
    // One push more than the stack holds: "Step 0" is dropped and 1 to 30 remain. The master
    // value, at most 30 / 40 = 0.75, tells the snapshots apart.
    for (int i = 0; i < 31; ++i)
    {
        p.layout.name = "Step " + juce::String (i);
        p.setParam ("master", (float) i / 40.0f);
        p.pushUndo();
    }
    EXPECT_EQ (p.undoDepth(), 30);

    p.layout.name = "Now";
    for (int i = 30; i >= 1; --i)
    {
        ASSERT_TRUE (p.undo());
        EXPECT_EQ (p.layout.name, "Step " + juce::String (i));
        EXPECT_NEAR (p.getParam ("master"), (float) i / 40.0f, 1e-6f);
    }
    EXPECT_FALSE (p.undo()); // the first snapshot was dropped
    // An undo with nothing left changes nothing, so the last state restored stays.
    EXPECT_EQ (p.layout.name, "Step 1");
}

TEST_F (Editing, UndoRestoresTheLayoutAndPublishesIt)
{
    p.placeInstance (0, 4, 4);
    p.layout.inst[0].out = 2;
    p.layoutChanged();
    p.pushUndo();

    p.layout = Orb::Layout();
    p.layoutChanged();
    // Shows that the published routing is empty, so the used slot found after the undo can only
    // come from undo publishing the layout itself. No layoutChanged follows it here.
    EXPECT_FALSE (p.acquireRouting()->slots[0].used);

    EXPECT_TRUE (p.undo());
    EXPECT_TRUE (p.layout.inst[0].used);
    EXPECT_EQ (p.layout.inst[0].out, 2);
    EXPECT_TRUE (p.acquireRouting()->slots[0].used);
    EXPECT_TRUE (p.acquireRouting()->outUsed[2]);
}

namespace
{
TEST (UndoScope, ChangingThePatchOrTheBankClearsTheStack)
{
    // Snapshots belong to the patch they were taken of: undo after a change of patch would
    // load one patch into another's place.
    TestSupport::TempFolder folder;
    {
        OrbalinProcessor source;
        ASSERT_TRUE (source.saveBankFile (folder / "bank.orbbank"));
    }
    juce::MemoryBlock hostState;
    // The state of a processor that has just been made, taken from a temporary that is gone after
    // this line.
    OrbalinProcessor().getStateInformation (hostState);

    struct Case { const char* what; std::function<void (OrbalinProcessor&)> change; };
    const Case cases[] = {
        { "another patch", [] (OrbalinProcessor& p) { p.selectPatch (4); } },
        { "a host program change", [] (OrbalinProcessor& p) { p.setCurrentProgram (2); } },
        { "a copy added", [] (OrbalinProcessor& p) { p.addPatchToBank(); } },
        { "the patch removed", [] (OrbalinProcessor& p) { p.removePatchFromBank(); } },
        { "the factory bank", [] (OrbalinProcessor& p) { p.loadFactoryBank(); } },
        { "a bank file", [&] (OrbalinProcessor& p) { EXPECT_TRUE (p.loadBankFile (folder / "bank.orbbank")); } },
        { "a host state", [&] (OrbalinProcessor& p) { p.setStateInformation (hostState.getData(), (int) hostState.getSize()); } },
    };
    for (const auto& c : cases)
    {
        OrbalinProcessor p;
        // Selected before the pushes, because a change of patch would clear them.
        p.selectPatch (1);
        p.pushUndo();
        // Two snapshots, so a change that dropped only the newest would still be noticed.
        p.pushUndo();
        c.change (p);
        EXPECT_EQ (p.undoDepth(), 0) << c.what;
        EXPECT_FALSE (p.undo()) << c.what;
    }
}

TEST (UndoScope, EditsFilesAndTheCurrentPatchKeepTheStack)
{
    TestSupport::TempFolder folder;
    OrbalinProcessor p;
    p.selectPatch (1);
    p.pushUndo();
    p.setParam ("master", 0.2f);
    // Patch 1 is already current, so selecting it again is no change of patch and must not clear
    // the stack.
    p.selectPatch (1);
    ASSERT_TRUE (p.savePatchFile (folder / "one.orbalin"));
    ASSERT_TRUE (p.saveBankFile (folder / "set.orbbank"));
    ASSERT_TRUE (p.loadPatchFile (folder / "one.orbalin"));
    // Still exactly the one snapshot: nothing above clears the stack, and nothing adds to it
    // either, not even loading a patch file.
    EXPECT_EQ (p.undoDepth(), 1);
}
} // namespace
