// The operator page: its controls by type, its own LFO, the instance part with its output,
// and Clone, Unlink and Remove.
#include "InspectorTestKit.h"

#include "synth/WaveBank.h"
#include "synth/ui/OperatorPage.h"
#include "synth/ui/Theme.h"
#include "synth/ui/TypeView.h"

using namespace EditorTestKit;
using namespace InspectorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;
using Orb::ParamId;

namespace
{
// Each test selects something, then finds the page's controls by label or type. An edit can
// replace the page, so a control pointer taken before settle() must not be used after it; the
// tests look the control up again.
class OperatorPageTest : public InspectorFixture
{
protected:
    // Lets the page's deferred rebuild and its timer run.
    void settle() { pumpMessages (30); }
};

TEST_F (OperatorPageTest, ADefinitionPageHasNoInstancePartAndNoOutputColour)
{
    // Kind::Def selects the definition itself. With no placed block there is no output to take a
    // colour from, so the dot is transparent and the accent falls back to the theme's.
    open.state().select ({ Kind::Def, 0 });
    EXPECT_EQ (page().subtitle, "Drag it onto the grid to place it. Every placement after the first is a linked clone.");
    EXPECT_TRUE (page().dot.isTransparent());
    EXPECT_EQ (UI::Look::accentOf (page()), UI::Theme::accent);
    for (const auto* text : { "Clone", "Unlink", "Remove" })
        EXPECT_EQ (button (page(), text), nullptr) << text;
    EXPECT_EQ (choice (page(), "Output"), nullptr);
    EXPECT_EQ (knob (page(), "Detune"), nullptr);

    // Pairs of knob label and parameter name. Binding is checked by parameter id, so a knob with
    // the right label that drives the wrong parameter fails here.
    const std::pair<const char*, const char*> shared[] = {
        { "Ratio", "ratio" }, { "Level", "level" },     { "Velocity", "vel" }, { "Attack", "a" },
        { "Decay", "d" },     { "Sustain", "s" },       { "Release", "r" },    { "Pitch sens", "pms" },
        { "Amp sens", "ams" }, { "Delay", "ld" },       { "Pitch", "lp" },     { "Amp", "la" },
    };
    for (const auto& [label, name] : shared)
        EXPECT_EQ (boundTo (knob (page(), label)), ParamId::op (0, name)) << label;
}

TEST_F (OperatorPageTest, AnInstanceSubtitleCountsTheBlocksOfItsDefinitionInSlotOrder)
{
    auto& layout = open.processor.layout;
    layout = Orb::Layout();
    layout.numDefs = 2;
    // Three blocks of definition 0 in slots with gaps. Column and row come from the slot, so slot
    // 9 lands at column 1, row 1, and the last field, -1, means no output.
    for (const int slot : { 0, 4, 9 })
    {
        layout.inst[(size_t) slot] = { true, 0, slot % 8, slot / 8, -1 };
    }
    // The one block of definition 1, sent to output 0. Its slot lies between 0 and 4 on purpose:
    // slot 4 must still count as the second of 0, 4 and 9, so blocks of other definitions are
    // skipped.
    layout.inst[2] = { true, 1, 2, 2, 0 };

    EXPECT_EQ (UI::instanceSubtitle (open.processor, 4), "Instance 2 of 3 (clone). Shared settings change every instance.");
    EXPECT_EQ (UI::instanceSubtitle (open.processor, 0), "Instance 1 of 3 (original). Shared settings change every instance.");
    EXPECT_EQ (UI::instanceSubtitle (open.processor, 2), "Single instance");

    open.state().select ({ Kind::Inst, 2 });
    EXPECT_EQ (page().dot, layout.colour[0]);
    EXPECT_EQ (UI::Look::accentOf (*knob (page(), "Level")), layout.colour[0]);
    for (const auto& [label, name] : { std::pair { "Detune", "detune" }, { "Level trim", "trim" } })
        EXPECT_EQ (boundTo (knob (page(), label)), ParamId::inst (2, name)) << label;
    // The label holds a character outside ASCII, so it has to be built with fromUTF8 to match.
    EXPECT_EQ (boundTo (knob (page(), juce::String::fromUTF8 ("Ratio \xc3\x97"))), ParamId::inst (2, "rmul"));
}

TEST_F (OperatorPageTest, EachTypeShowsItsOwnCharacterAndSensitivityControls)
{
    struct Case
    {
        int type;
        juce::StringArray has, lacks;
    };
    // Labels are compared whole, so "Cutoff" is not satisfied by "Cutoff sens", and a type can
    // have the one and lack the other, as type 0 does.
    const Case cases[] = {
        { 0, { "Pitch sens", "Amp sens", "Cutoff" }, { "Cutoff sens", "Resonance" } },
        { 1, { "Cutoff", "Resonance", "Env to cutoff", "Cutoff sens" }, {} },
        { 2, { "Brightness", "Decay", "Input excites", "Bright sens", "Bright" }, { "Cutoff" } },
        { 3, { "Damping", "Spread", "Spread sens" }, { "Cutoff sens" } },
    };
    for (const auto& c : cases)
    {
        // The type is written before the select, and the page is read with no settle() between.
        // From the second case on the selection is already definition 0, so selecting it again
        // must still give a page for the new type.
        open.processor.setParam (ParamId::op (0, "type"), (float) c.type);
        open.state().select ({ Kind::Def, 0 });
        const auto labels = knobLabels (page());
        for (const auto& label : c.has)
            EXPECT_TRUE (labels.contains (label)) << c.type << " " << label;
        for (const auto& label : c.lacks)
            EXPECT_FALSE (labels.contains (label)) << c.type << " " << label;
        EXPECT_EQ (choice (page(), "Waveform") != nullptr, c.type <= 1) << c.type;
        EXPECT_EQ (choice (page(), "Material") != nullptr, c.type == 3) << c.type;
        EXPECT_EQ (all<UI::TypeView> (page()).size(), 1u);
        // The tone knob of the own LFO works only where there is a tone.
        for (auto* k : all<UI::Knob> (page()))
            if (boundTo (k) == ParamId::op (0, "lt"))
                EXPECT_EQ (k->isEnabled(), c.type != 0) << c.type;
    }
}

TEST_F (OperatorPageTest, TheWaveChoiceListsTheBankInGroupsAndSetsTheWave)
{
    open.processor.setParam (ParamId::op (0, "type"), 0.0f);
    open.processor.setParam (ParamId::op (0, "wave"), 9.0f);
    open.state().select ({ Kind::Def, 0 });
    auto* wave = choice (page(), "Waveform");
    ASSERT_NE (wave, nullptr);
    // Item ids are the wave index plus one, because a ComboBox keeps id 0 for "nothing selected".
    // Wave 9 is therefore id 10, and id 40 below sets wave 39.
    EXPECT_EQ (wave->box.getSelectedId(), 10);

    const auto items = entries (*wave->box.getRootMenu());
    int headings = 0, waves = 0;
    for (const auto& e : items)
        (e.header ? headings : waves) += 1;
    EXPECT_EQ (headings, 5);
    EXPECT_EQ (waves, Orb::OpWaveBank::numWaves);
    EXPECT_TRUE (items.front().header);
    EXPECT_EQ (items.front().text, Orb::OpWaveBank::group (0));

    // The synchronous notification runs the change handler before this call returns, so the
    // parameter can be read on the next line without pumping messages.
    wave->box.setSelectedId (40, juce::sendNotificationSync);
    EXPECT_EQ (open.processor.getParam (ParamId::op (0, "wave")), 39.0f);

    // A wave set elsewhere shows within a poll.
    open.processor.setParam (ParamId::op (0, "wave"), 3.0f);
    EXPECT_TRUE (pumpUntil ([&] { return choice (page(), "Waveform")->box.getSelectedId() == 4; }, 2000));
}

TEST_F (OperatorPageTest, ChoosingPluckInTheTypeTabsBuildsThePageForAString)
{
    open.processor.setParam (ParamId::op (0, "type"), 0.0f);
    open.state().select ({ Kind::Inst, 0 });
    // Watches the current page: getComponent() turns null once that page is deleted, which tells a
    // rebuilt page from one that was merely updated.
    ShownPage shown (&page());
    auto* tabs = all<UI::Tabs> (page()).front();
    // Taking the tabs as four equal parts, 0.6 of the width falls at 2.4, inside the tab with
    // index 2, the string type.
    click (*tabs, { tabs->getWidth() * 0.6f, 12.0f });
    EXPECT_EQ (open.processor.getParam (ParamId::op (0, "type")), 2.0f);
    EXPECT_EQ (shown.getComponent(), &page()); // built again only after the click returned

    // The rebuild is deferred because the click comes from a child of the page; deleting the page
    // inside the handler would destroy the tabs while their own code is still running.
    settle();
    EXPECT_EQ (shown.getComponent(), nullptr);
    EXPECT_EQ (open.state().selection, (UI::Selection { Kind::Inst, 0 }));
    EXPECT_EQ (choice (page(), "Waveform"), nullptr);
    bool stringText = false;
    for (auto* label : all<juce::Label> (page()))
        stringText = stringText || label->getText().startsWith ("A string, struck at each note.");
    EXPECT_TRUE (stringText);
    const auto labels = knobLabels (page());
    for (const auto* label : { "Brightness", "Decay", "Input excites", "Bright sens" })
        EXPECT_TRUE (labels.contains (label)) << label;
}

TEST_F (OperatorPageTest, TheOwnLfosSyncSwapsRateForALengthThatShowsItsLongestItem)
{
    const auto sync = ParamId::op (0, "lsync");
    open.processor.setParam (sync, 0.0f);
    open.state().select ({ Kind::Def, 0 });
    EXPECT_NE (knob (page(), "Rate"), nullptr);
    EXPECT_EQ (choice (page(), "Length"), nullptr);

    // triggerClick() only posts the click, so the swap has to be waited for. Length is looked up
    // after Rate has gone.
    button<UI::Toggle> (page(), "Sync")->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return knob (page(), "Rate") == nullptr; }, 2000));
    auto* length = choice (page(), "Length");
    ASSERT_NE (length, nullptr);
    EXPECT_EQ (length->getHeight(), 40);
    EXPECT_EQ (length->getY(), 346 + 11);
    length->box.setSelectedId (11, juce::sendNotificationSync); // 16 bars
    keepPictures ({ { "operator_own_lfo_synced", open.snapshot() } });

    // "16 bars" fits the box's text area, and the knobs beside it keep clear of it.
    const float longest = UI::Theme::font (12.5f).getStringWidthFloat ("16 bars");
    // The subtractions take 44 pixels off the box's width; what is left must hold the longest text
    // at the font measured above.
    EXPECT_GE ((float) length->box.getWidth() - 26.0f - 8.0f - 10.0f, longest);
    // Not every type has all of these knobs, and a label such as "Cutoff" may be found higher up
    // the page. Only knobs at y 346 or lower share the row with the length box.
    for (const auto* label : { "Delay", "Pitch", "Amp", "Bright", "Cutoff", "Spread" })
        if (auto* k = knob (page(), label); k != nullptr && k->getY() >= 346)
        {
            EXPECT_FALSE (k->getBounds().intersects (length->getBounds())) << label;
            EXPECT_LE (k->getRight(), 480) << label;
        }

    // A sync change made elsewhere, as by an undo, is picked up by the page's poll.
    open.processor.setParam (sync, 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return knob (page(), "Rate") != nullptr; }, 2000));
}

TEST_F (OperatorPageTest, TheOutputChoiceMovesTheBlockAndThePageTakesTheNewColour)
{
    open.state().select ({ Kind::Inst, 0 });
    auto* output = choice (page(), "Output");
    ASSERT_NE (output, nullptr);
    // The item id is the output plus two, so that -1 (none) becomes id 1. Id 2 is output 0, and id
    // 4 below is output 2. Item indexes count from zero, so index 4 is id 5, output 3.
    EXPECT_EQ (output->box.getSelectedId(), 2);
    EXPECT_EQ (output->box.getItemText (0), "None (modulator only)");
    EXPECT_EQ (output->box.getItemText (4), "Output D");

    output->box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (open.processor.layout.inst[0].out, -1);
    // The layout changes at once, but the colour arrives with the deferred update. The choice is
    // fetched again afterwards because the old pointer may belong to a deleted page.
    settle();
    EXPECT_TRUE (page().dot.isTransparent());
    EXPECT_EQ (UI::Look::accentOf (*knob (page(), "Level")), UI::Theme::accent);

    choice (page(), "Output")->box.setSelectedId (4, juce::sendNotificationSync);
    settle();
    EXPECT_EQ (open.processor.layout.inst[0].out, 2);
    EXPECT_EQ (page().dot, open.processor.layout.colour[2]);
}

TEST (CellNextTo, TheFirstFreeCellIsSearchedBelowRightLeftAboveThenDiagonally)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Point<int>> taken;
        juce::Point<int> from, expected;
    };
    // The grid's edge counts as taken: from (7, 7) both below and right are outside, so left wins.
    // In the last case (1, 6) and (2, 7) are both free and two steps away, and the straight cell
    // is expected before the diagonal one.
    const Case cases[] = {
        { "below first", { { 3, 3 } }, { 3, 3 }, { 3, 4 } },
        { "the corner's left", { { 7, 7 } }, { 7, 7 }, { 6, 7 } },
        { "right when below is taken", { { 0, 0 }, { 0, 1 } }, { 0, 0 }, { 1, 0 } },
        { "above when below, right and left are taken", { { 7, 6 }, { 7, 7 }, { 6, 6 } }, { 7, 6 }, { 7, 5 } },
        { "further out", { { 0, 7 }, { 1, 7 }, { 0, 6 } }, { 0, 7 }, { 2, 7 } },
    };
    for (const auto& c : cases)
    {
        Orb::Layout layout;
        layout.numDefs = 1;
        for (const auto cell : c.taken)
            layout.addInst (0, cell.x, cell.y);
        EXPECT_EQ (UI::cellNextTo (layout, c.from.x, c.from.y), c.expected) << c.what;
    }

    Orb::Layout full;
    // Fills rows 0 and 1 across all eight columns, using slots 0 to 15 once each. From (3, 0)
    // every direct neighbour is taken or outside, so the search must reach two cells down, to (3,
    // 2).
    for (int col = 0; col < 8; ++col)
        for (int row = 0; row < 2; ++row)
            full.inst[(size_t) (col * 2 + row)] = { true, 0, col, row, -1 };
    EXPECT_EQ (UI::cellNextTo (full, 3, 0), juce::Point<int> (3, 2));
}

TEST_F (OperatorPageTest, CloneUnlinkAndRemoveEditTheLayoutAndTheSelection)
{
    auto& layout = open.processor.layout;

    // Clone: a new block of the same definition below the block, then its page.
    open.state().select ({ Kind::Inst, 3 });
    EXPECT_FALSE (button (page(), "Unlink")->isEnabled()); // the only instance of its definition
    button (page(), "Clone")->triggerClick();
    settle();
    // The slot the clone receives is not assumed; it is read from the selection, which must have
    // moved to the new block.
    const int cloned = open.state().selection.index;
    ASSERT_EQ (open.state().selection.kind, Kind::Inst);
    EXPECT_NE (cloned, 3);
    EXPECT_EQ (layout.inst[(size_t) cloned].def, 2);
    EXPECT_EQ (juce::Point<int> (layout.inst[(size_t) cloned].col, layout.inst[(size_t) cloned].row), juce::Point<int> (3, 1));
    EXPECT_TRUE (layout.isClone (cloned));

    // Unlink needs a free definition.
    EXPECT_FALSE (button (page(), "Unlink")->isEnabled()); // eight definitions already
    // Frees definition index 7. The count is written straight into the layout, which notifies
    // nobody, so the block is selected again before the button's state is read.
    layout.numDefs = 7;
    open.state().select ({ Kind::Inst, cloned });
    auto* unlink = button (page(), "Unlink");
    ASSERT_TRUE (unlink->isEnabled());
    unlink->triggerClick();
    settle();
    // The block keeps its slot and stays selected; only its definition changes, to the first free
    // index. Titles count from one, so definition 7 reads "Operator 8".
    EXPECT_EQ (layout.inst[(size_t) cloned].def, 7);
    EXPECT_EQ (open.state().selection, (UI::Selection { Kind::Inst, cloned }));
    EXPECT_EQ (page().title, "Operator 8");

    // Remove frees the slot with its links.
    open.state().select ({ Kind::Inst, 0 });
    button (page(), "Remove")->triggerClick();
    settle();
    EXPECT_FALSE (layout.inst[0].used);
    EXPECT_FALSE (layout.link[0].used);
    EXPECT_EQ (open.state().selection, UI::Selection {});
}

TEST_F (OperatorPageTest, CloneWithEverySlotUsedKeepsTheSelection)
{
    auto& layout = open.processor.layout;
    // Fills only the unused slots, leaving the patch's own blocks alone. The added ones start at
    // row 4; slot 9, if free, would go to column 1, row 5.
    for (int slot = 0; slot < Orb::Layout::numInsts; ++slot)
        if (! layout.inst[(size_t) slot].used)
            layout.inst[(size_t) slot] = { true, 0, slot % 8, 4 + slot / 8, -1 };
    // The slots were written directly, so the change has to be announced before the page is used.
    open.processor.layoutChanged();
    pumpMessages (5);

    open.state().select ({ Kind::Inst, 2 });
    button (page(), "Clone")->triggerClick();
    settle();
    // With no slot left the click must do nothing: the selection stays on block 2 rather than
    // moving to an invalid index, and no block is overwritten or lost.
    EXPECT_EQ (open.state().selection, (UI::Selection { Kind::Inst, 2 }));
    EXPECT_EQ (layout.usedInsts(), Orb::Layout::numInsts);
}
} // namespace
