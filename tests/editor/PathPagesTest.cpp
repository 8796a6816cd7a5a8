// The output path and ring pages: their subtitles, tabs, path LFOs and effect slots.
#include "InspectorTestKit.h"

#include "synth/Vocabulary.h"
#include "synth/ui/PathPages.h"
#include "synth/ui/PathTabs.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
using namespace InspectorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;
using Orb::ParamId;

namespace
{
// The tests take rows()[n] as effect slot n. The rows are looked up afresh on each call, so the
// effects tab has to be showing first.
class PathPagesTest : public InspectorFixture
{
protected:
    std::vector<UI::FxRow*> rows() { return all<UI::FxRow> (page()); }
};

TEST_F (PathPagesTest, TheOutputSubtitleNamesTheOperatorsThatFeedIt)
{
    auto& p = open.processor;
    auto& layout = p.layout;
    // Starting from an empty layout keeps the operators of the loaded patch out of the subtitles.
    layout = Orb::Layout();
    layout.numDefs = 3;
    // The second value is the definition and the last one the output. Slots 0 and 1 both play
    // definition 0 into output 1, which the subtitle counts as "1 (×2)", and slot 5 adds
    // definition 2, shown as 3 because the names count from one.
    layout.inst[0] = { true, 0, 0, 0, 1 };
    layout.inst[1] = { true, 0, 0, 1, 1 };
    layout.inst[5] = { true, 2, 0, 2, 1 };
    layout.inst[6] = { true, 1, 0, 3, 2 };
    p.setParam (ParamId::ring ("on"), 0.0f);

    // The literal is split after \x97 because a hex escape takes in every hex digit that follows
    // it, and the 2 would become part of it.
    EXPECT_EQ (UI::outputSubtitle (p, 1), juce::String::fromUTF8 ("Fed by operators 1 (\xc3\x97" "2), 3"));
    EXPECT_EQ (UI::outputSubtitle (p, 2), "Fed by operator 2");
    EXPECT_EQ (UI::outputSubtitle (p, 3), "No FM carriers routed here");

    // The ring mod counts once it is on, routed here, and fed by two different used outputs.
    p.setParam (ParamId::ring ("inA"), 1.0f);
    p.setParam (ParamId::ring ("inB"), 2.0f);
    p.setParam (ParamId::ring ("dest"), 3.0f);
    // Everything but the switch is set by now, so this shows that a ring mod that is off is left
    // out.
    EXPECT_EQ (UI::outputSubtitle (p, 3), "No FM carriers routed here");
    p.setParam (ParamId::ring ("on"), 1.0f);
    EXPECT_EQ (UI::outputSubtitle (p, 3), "No FM carriers routed here, plus the ring mod");
    // No operator is routed to output 0, so only one of the two inputs is fed.
    p.setParam (ParamId::ring ("inB"), 0.0f);
    EXPECT_EQ (UI::outputSubtitle (p, 3), "No FM carriers routed here");
    // Output 1 is fed, but the same output on both inputs does not count as two.
    p.setParam (ParamId::ring ("inB"), 1.0f);
    EXPECT_EQ (UI::outputSubtitle (p, 3), "No FM carriers routed here");
}

TEST_F (PathPagesTest, TheOutputHeaderIsInThePathsColourAndItsSubtitleStaysClearOfTheColourButton)
{
    auto& layout = open.processor.layout;
    // Every slot from 5 on is filled and routed to output 0, to make the subtitle as long as the
    // test can. The next loop gives slots 5 to 12 the definitions 0 to 7, so all eight are named.
    for (int slot = 5; slot < Orb::Layout::numInsts; ++slot)
        layout.inst[(size_t) slot] = { true, slot % 8, slot % 8, 4 + slot / 8, 0 };
    for (int slot = 5; slot < 13; ++slot)
        layout.inst[(size_t) slot].def = slot - 5;
    open.processor.setParam (ParamId::ring ("dest"), 0.0f);
    // The layout was written to directly, so the change has to be announced and the message loop
    // run before the page is opened.
    open.processor.layoutChanged();
    pumpMessages (5);

    open.state().select ({ Kind::Output, 0 });
    EXPECT_EQ (page().dot, layout.colour[0]);
    EXPECT_EQ (UI::Look::accentOf (*knob (page(), "Level")), layout.colour[0]);
    for (const auto& [label, name] : { std::pair { "Level", "level" }, { "Pan", "pan" }, { "Drive", "drive" } })
        EXPECT_EQ (boundTo (knob (page(), label)), ParamId::path (0, name)) << label;

    auto* colour = button (page(), "Colour");
    ASSERT_NE (colour, nullptr);
    // Makes sure the long text is really there; the check of its right edge would mean little with
    // a short one.
    EXPECT_TRUE (page().subtitle.endsWith (", plus the ring mod"));
    EXPECT_LE (page().textRight, colour->getX());
    keepPictures ({ { "output_A_long_subtitle", open.snapshot() } });
}

TEST_F (PathPagesTest, TheFilterAndEnvelopeTabsAreBoundToTheirPath)
{
    // Paths 0 to 3 are the outputs and 4 is the ring's, so this takes one path of each kind.
    for (const int path : { 2, 4 })
    {
        open.state().select (path == 4 ? UI::Selection { Kind::Ring, 0 } : UI::Selection { Kind::Output, path });
        // The ring page has a tab of its own in front, so its filter and envelope tabs are 1 and 2
        // where an output page has 0 and 1.
        inspector.details().showTab (path == 4 ? 1 : 0);
        EXPECT_NE (choice (page(), "Type"), nullptr);
        const std::pair<const char*, const char*> filter[] = {
            { "Cutoff", "cut" }, { "Resonance", "res" }, { "Key track", "kt" }, { "Env amount", "fenv" } };
        for (const auto& [label, name] : filter)
            EXPECT_EQ (boundTo (knob (page(), label)), ParamId::path (path, name)) << label;

        inspector.details().showTab (path == 4 ? 2 : 1);
        juce::StringArray bound;
        for (auto* k : all<UI::Knob> (page()))
            if (k->getParentComponent() != &page())
                bound.add (boundTo (k).fromFirstOccurrenceOf ("_", false, false));
        EXPECT_EQ (bound, juce::StringArray ({ "fa", "fd", "fs", "fr", "aa", "ad", "as", "ar" })) << path;
    }
}

TEST_F (PathPagesTest, ASyncedPathLfoShowsLengthAndFeelInPlaceOfItsRate)
{
    // Both indices count from zero: path 1 is written B and LFO 1 is written l2.
    const auto sync = UI::lfoId (1, 1, "sync");
    EXPECT_EQ (sync, "B_l2_sync");
    open.processor.setParam (sync, 1.0f);
    open.state().select ({ Kind::Output, 1 });
    inspector.details().showTab (3);
    EXPECT_EQ (knob (page(), "Rate"), nullptr);
    ASSERT_NE (choice (page(), "Length"), nullptr);
    EXPECT_NE (choice (page(), "Feel"), nullptr);
    // The amount does not depend on the sync, so its knob has to survive the exchange of the
    // others.
    EXPECT_EQ (boundTo (knob (page(), "Amount")), "B_l2_amt");

    // Turned off elsewhere, as by an undo: the rate comes back within a poll.
    open.processor.setParam (sync, 0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return knob (page(), "Rate") != nullptr; }, 2000));
    EXPECT_EQ (choice (page(), "Length"), nullptr);
    EXPECT_EQ (choice (page(), "Feel"), nullptr);
}

TEST_F (PathPagesTest, ASlotShowsTheControlsOfItsTypeWithinAPoll)
{
    open.state().select ({ Kind::Output, 1 });
    inspector.details().showTab (4);
    ASSERT_EQ (rows().size(), 4u);
    EXPECT_TRUE (knobLabels (*rows()[0]).isEmpty());

    // Item ids start at 1, since a ComboBox keeps 0 for no selection, so id 5 stores type 4. The
    // empty label finds the slot's type box.
    choice (*rows()[0], {})->box.setSelectedId (5, juce::sendNotificationSync); // Delay
    EXPECT_EQ (open.processor.getParam (ParamId::fx (1, 0, "type")), 4.0f);
    ASSERT_TRUE (pumpUntil ([&] { return knobLabels (*rows()[0]).size() > 0; }, 2000));
    // With the sync off the time is a knob; with it on, "Time" is a choice instead and disappears
    // from the knob labels.
    open.processor.setParam (ParamId::fx (1, 0, "sync"), 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return knob (*rows()[0], "Time") != nullptr; }, 2000));
    EXPECT_EQ (knobLabels (*rows()[0]), juce::StringArray ({ "Time", "Feedback", "Ping-pong", "Mix" }));
    EXPECT_NE (button<UI::Toggle> (*rows()[0], "Sync"), nullptr);

    // triggerClick only posts the click, so the row changes once the message loop has run.
    button<UI::Toggle> (*rows()[0], "Sync")->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return choice (*rows()[0], "Time") != nullptr; }, 2000));
    EXPECT_EQ (knobLabels (*rows()[0]), juce::StringArray ({ "Feedback", "Ping-pong", "Mix" }));
}

TEST_F (PathPagesTest, NoControlOfASlotOverlapsAnotherOrLeavesTheRow)
{
    open.state().select ({ Kind::Output, 0 });
    inspector.details().showTab (4);

    for (int type = 0; type < Orb::numFxTypes; ++type)
        for (const bool synced : { false, true })
        {
            open.processor.setParam (ParamId::fx (0, 2, "type"), (float) type);
            open.processor.setParam (ParamId::fx (0, 2, "sync"), synced ? 1.0f : 0.0f);
            // The row itself has to stay alive during the wait, because the condition keeps
            // reading it while its controls are exchanged.
            auto* row = rows()[2];
            ASSERT_TRUE (pumpUntil ([&]
            {
                const bool hasTime = choice (*row, "Time") != nullptr || knob (*row, "Time") != nullptr;
                // Type 4 is ready when its time control has the form that the sync asks for.
                // Without hasTime, a row with no time control yet would pass as unsynced. Other
                // types are ready when "Mix" is present, or absent for type 0, the empty slot.
                return type != 4 ? knobLabels (*row).contains ("Mix") == (type != 0)
                                 : hasTime && (choice (*row, "Time") != nullptr) == synced;
            }, 2000)) << type;

            // The box's width less 44 pixels must still hold this text in the 12.5 font.
            if (auto* time = choice (*row, "Time"))
                EXPECT_GE ((float) time->box.getWidth() - 26.0f - 8.0f - 10.0f,
                           UI::Theme::font (12.5f).getStringWidthFloat ("1 bar triplet"));

            std::vector<juce::Component*> controls;
            // Hidden controls take no room on the screen, so they may share a place with a visible
            // one.
            for (auto* c : row->getChildren())
                if (c->isVisible())
                    controls.push_back (c);
            for (size_t i = 0; i < controls.size(); ++i)
            {
                EXPECT_TRUE (row->getLocalBounds().contains (controls[i]->getBounds())) << type << " " << synced;
                // Starting at i + 1 compares each pair once and never a control with itself.
                for (size_t j = i + 1; j < controls.size(); ++j)
                    EXPECT_FALSE (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                        << type << " " << synced << ": " << controls[i]->getBounds().toString() << " and "
                        << controls[j]->getBounds().toString();
            }
        }
}

TEST_F (PathPagesTest, MovingASlotExchangesAllItsSettingsWithItsNeighbour)
{
    auto& p = open.processor;
    const char* const names[] = { "type", "p1", "p2", "p3", "mix", "sync", "time", "stime" };
    // The two sets differ in all eight settings, so one that was not exchanged would show up.
    const float first[] = { 4, 0.1f, 0.2f, 0.3f, 0.4f, 1, 0.7f, 3 };
    const float second[] = { 2, 0.9f, 0.8f, 0.7f, 0.6f, 0, 0.2f, 12 };
    for (int i = 0; i < 8; ++i)
    {
        p.setParam (ParamId::fx (3, 0, names[i]), first[i]);
        p.setParam (ParamId::fx (3, 1, names[i]), second[i]);
    }

    open.state().select ({ Kind::Output, 3 });
    inspector.details().showTab (4);
    const auto up = juce::String::charToString ((juce::juce_wchar) 0x25b2);
    const auto down = juce::String::charToString ((juce::juce_wchar) 0x25bc);
    // The first slot has no neighbour above and the last none below, so those two buttons are
    // disabled.
    EXPECT_FALSE (button (*rows()[0], up)->isEnabled());
    EXPECT_FALSE (button (*rows()[3], down)->isEnabled());
    EXPECT_TRUE (button (*rows()[3], up)->isEnabled());

    button (*rows()[0], down)->triggerClick();
    pumpMessages (5);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (p.getParam (ParamId::fx (3, 0, names[i])), second[i], 1.0e-3f) << names[i];
        EXPECT_NEAR (p.getParam (ParamId::fx (3, 1, names[i])), first[i], 1.0e-3f) << names[i];
    }
    // The delay, type 4, is now in slot 1 and brings its "Ping-pong" knob along. The parameters
    // have moved already, but the row follows at its next poll.
    ASSERT_TRUE (pumpUntil ([&] { return knobLabels (*rows()[1]).contains ("Ping-pong"); }, 2000));
    EXPECT_TRUE (knobLabels (*rows()[0]).contains ("Spread"));
    keepPictures ({ { "output_D_effects_swapped", open.snapshot() } });
}

TEST_F (PathPagesTest, EveryTabFitsInsideThePageBelowItsStrip)
{
    for (const auto selection : { UI::Selection { Kind::Output, 0 }, UI::Selection { Kind::Ring, 0 } })
        for (int tab = 0; tab < 5; ++tab)
        {
            open.state().select (selection);
            inspector.details().showTab (tab);
            for (auto* content : page().getChildren())
            {
                // Only the Holder carries a tab's content; the page's other children, such as the
                // header's controls, are not measured here.
                if (dynamic_cast<UI::Holder*> (content) == nullptr)
                    continue;
                EXPECT_EQ (content->getBottom(), page().getHeight());
                // A child's bounds count from its parent's corner, so they are compared with the
                // content's local bounds and not with its place on the page.
                for (auto* c : content->getChildren())
                    EXPECT_TRUE (content->getLocalBounds().contains (c->getBounds()))
                        << (int) selection.kind << " tab " << tab << ": " << c->getBounds().toString();
            }
        }
}

TEST_F (PathPagesTest, TheRingPageAsksForTwoFedOutputsAndIsBoundToTheRing)
{
    auto& layout = open.processor.layout;
    // Any slot routed to an output other than 0 is cut loose with -1, so at most one output is
    // still fed and the page has to ask for a second.
    for (auto& in : layout.inst)
        if (in.out != 0)
            in.out = -1;
    open.processor.layoutChanged();
    pumpMessages (5);

    open.state().select ({ Kind::Ring, 0 });
    EXPECT_EQ (page().subtitle, "Needs at least two outputs with carriers routed to them");
    EXPECT_TRUE (page().dot.isTransparent());
    EXPECT_NE (button<UI::Toggle> (page(), "On"), nullptr);

    // Slot 4 now feeds output 3, which makes the second fed output, and the subtitle turns to what
    // the ring does.
    layout.inst[4].out = 3;
    open.processor.layoutChanged();
    pumpMessages (5);
    EXPECT_EQ (page().subtitle, "Multiplies two outputs note by note, then feeds its own path into an output");

    for (const auto* label : { "Input 1", "Input 2", "Tap", "Into output" })
        EXPECT_NE (choice (page(), label), nullptr) << label;
    // The page binds to two groups of parameters: the ring's own start with rm_, those of the path
    // behind it with rp_.
    const std::pair<const char*, const char*> knobs[] = {
        { "Ring / AM", "rm_blend" }, { "Offset 2", "rm_offset" }, { "Dry inputs", "rm_dry" }, { "Gain", "rm_gain" },
        { "Amount", "rm_amt" },      { "FM / Ring", "rm_mix" },   { "Level", "rp_level" },  { "Drive", "rp_drive" },
    };
    for (const auto& [label, id] : knobs)
        EXPECT_EQ (boundTo (knob (page(), label)), id) << label;

    inspector.details().showTab (4);
    // The label "Amount" was bound to rm_amt on the tab before, so this also shows that the old
    // tab's knobs are gone. Tab 4 here matches tab 3 of an output page.
    EXPECT_EQ (boundTo (knob (page(), "Amount")), "rp_l2_amt");
}
} // namespace
