// The inspector: which page each selection shows, when a change message builds it again,
// and the link, output-wire, matrix-LFO and empty pages.
#include "InspectorTestKit.h"

#include "synth/ui/SimplePages.h"
#include "synth/ui/Theme.h"

using namespace EditorTestKit;
using namespace InspectorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;
using Orb::ParamId;

namespace
{
using InspectorTest = InspectorFixture;

TEST_F (InspectorTest, EverySelectionShowsItsOwnPage)
{
    struct Case
    {
        UI::Selection selection;
        const char* title;
    };
    // Indices count from 0 and titles from 1, so definition 2 is Operator 3. Block 3 has the same
    // title because a block's page is named after its definition. The index of an OutWire is the
    // block's, not the output's: wire 2 runs from block 2, which plays operator 2, to output C.
    const Case cases[] = {
        { {}, "Orbalin_X" },
        { { Kind::Def, 2 }, "Operator 3" },
        { { Kind::Inst, 3 }, "Operator 3" },
        { { Kind::Link, 0 }, "Operator 4 \xe2\x86\x92 operator 1" },
        { { Kind::Link, 1 }, "Feedback on operator 2" },
        { { Kind::Output, 2 }, "Output C" },
        { { Kind::Ring, 0 }, "Ring modulator" },
        { { Kind::OutWire, 2 }, "Operator 2 \xe2\x86\x92 output C" },
        { { Kind::MatrixLfo, 0 }, "Matrix LFO" },
    };
    for (const auto& c : cases)
    {
        open.state().select (c.selection);
        // fromUTF8 is needed for the arrow, which the titles hold as raw UTF-8 bytes.
        EXPECT_EQ (page().title, juce::String::fromUTF8 (c.title)) << (int) c.selection.kind;
        EXPECT_EQ (page().getBounds(), inspector.details().getLocalBounds());
        EXPECT_TRUE (page().isVisible());
    }

    // An index no thing of its kind can have shows the empty page.
    for (const auto selection : { UI::Selection { Kind::Inst, 16 }, UI::Selection { Kind::Link, -1 },
                                  UI::Selection { Kind::Output, 4 }, UI::Selection { Kind::Def, 8 } })
    {
        open.state().select (selection);
        EXPECT_EQ (page().title, "Orbalin_X") << (int) selection.kind;
    }

    // The same selection again gives a fresh page.
    open.state().select ({ Kind::Ring, 0 });
    // ShownPage reads null once its page is destroyed. Comparing plain addresses would not do, as
    // a new page may be given the old one's address.
    ShownPage before (&page());
    open.state().select ({ Kind::Ring, 0 });
    EXPECT_EQ (before.getComponent(), nullptr);
}

TEST_F (InspectorTest, AChangeMessageBuildsThePageAgainOnlyWhenWhatItShowsChanged)
{
    open.state().select ({ Kind::Inst, 2 });
    ShownPage shown (&page());
    // level points into the page and is good only while that page lives; after the rebuild below,
    // the knob is looked up again.
    auto* level = knob (page(), "Level");
    ASSERT_NE (level, nullptr);

    // A value moved by code, and a layout change the page does not show: the same page follows.
    open.processor.setParam (ParamId::op (1, "level"), 0.25f);
    open.processor.layout.points.push_back ({});
    open.processor.layoutChanged();
    // The change message arrives through the message loop, so the page reacts only once messages
    // are pumped.
    pumpMessages (5);
    EXPECT_EQ (shown.getComponent(), &page());
    EXPECT_NEAR (level->slider.getValue(), 0.25, 1.0e-6);

    // Another output for the block: a new page in the new colour.
    open.processor.layout.inst[2].out = 1;
    open.processor.layoutChanged();
    pumpMessages (5);
    EXPECT_EQ (shown.getComponent(), nullptr);
    EXPECT_EQ (page().dot, open.processor.layout.colour[1]);
    shown = &page();

    // Another colour: the same page takes it.
    open.processor.layout.colour[1] = juce::Colours::orange;
    open.processor.layoutChanged();
    pumpMessages (5);
    EXPECT_EQ (shown.getComponent(), &page());
    EXPECT_EQ (page().dot, juce::Colours::orange);
    EXPECT_EQ (UI::Look::accentOf (*knob (page(), "Level")), juce::Colours::orange);
}

TEST_F (InspectorTest, ASelectionThatAChangeRemovedFallsBackToNothing)
{
    struct Case
    {
        UI::Selection selection;
        std::function<void (Orb::Layout&)> change;
    };
    // Each change goes straight into the layout and leaves the selection pointing at something
    // gone. A wire ends when its block's out is -1, and with numDefs at 7 the last definition is
    // 6, so 7 no longer exists.
    const Case cases[] = {
        { { Kind::Inst, 4 }, [] (Orb::Layout& l) { l.removeInst (4); } },
        { { Kind::Link, 0 }, [] (Orb::Layout& l) { l.removeLink (0); } },
        { { Kind::OutWire, 3 }, [] (Orb::Layout& l) { l.inst[3].out = -1; } },
        { { Kind::Def, 7 }, [] (Orb::Layout& l) { l.numDefs = 7; } },
    };
    for (const auto& c : cases)
    {
        // The previous case cut something out of the patch, so each one starts from a full patch
        // again.
        richPatch (open.processor);
        pumpMessages (5);
        open.state().select (c.selection);
        c.change (open.processor.layout);
        open.processor.layoutChanged();
        pumpMessages (5);
        EXPECT_EQ (open.state().selection, UI::Selection {}) << (int) c.selection.kind;
        EXPECT_EQ (page().title, "Orbalin_X");
    }
}

TEST_F (InspectorTest, AnUndoRemovesTheSelectedBlocksPageOrShowsItsRestoredValues)
{
    // The undo point is taken before the block is placed, so undoing takes the block away while it
    // is selected.
    open.processor.pushUndo();
    const int added = open.processor.placeInstance (5, 6, 6);
    open.processor.layoutChanged();
    pumpMessages (5);
    open.state().select ({ Kind::Inst, added });
    ASSERT_TRUE (open.processor.undo());
    pumpMessages (5);
    EXPECT_EQ (open.state().selection, UI::Selection {});

    // This time the undone change is a parameter's. Block 0 still exists, so the selection must
    // stay while its page loses the Brightness knob that type 2 brought.
    open.processor.pushUndo();
    open.processor.setParam (ParamId::op (0, "type"), 2.0f);
    open.state().select ({ Kind::Inst, 0 });
    ASSERT_NE (knob (page(), "Brightness"), nullptr);
    ASSERT_TRUE (open.processor.undo());
    pumpMessages (5);
    EXPECT_EQ (open.state().selection, (UI::Selection { Kind::Inst, 0 }));
    EXPECT_EQ (knob (page(), "Brightness"), nullptr);
    EXPECT_EQ (page().title, "Operator 1");
}

TEST_F (InspectorTest, TheLinkPageShowsItsAmountAndRemovesItsLinkAfterTheClick)
{
    // Link 1 joins operator 2 to itself, which gives the page its own subtitle and names the
    // amount knob Feedback instead of Mod index.
    open.state().select ({ Kind::Link, 1 });
    EXPECT_EQ (page().subtitle, "The operator modulates itself: from bright to noisy.");
    EXPECT_EQ (boundTo (knob (page(), "Feedback")), ParamId::link (1));
    EXPECT_TRUE (page().dot.isTransparent());

    open.state().select ({ Kind::Link, 0 });
    EXPECT_EQ (boundTo (knob (page(), "Mod index")), ParamId::link (0));
    auto* remove = button (page(), "Remove connection");
    ASSERT_NE (remove, nullptr);
    ShownPage shown (&page());
    // triggerClick posts the click as a message, so nothing has happened until messages are
    // pumped.
    remove->triggerClick();
    pumpMessages (5);
    // The click's own handler returned before the page went.
    EXPECT_EQ (shown.getComponent(), nullptr);
    EXPECT_FALSE (open.processor.layout.link[0].used);
    EXPECT_TRUE (open.processor.layout.link[1].used);
    EXPECT_EQ (open.state().selection, UI::Selection {});
}

TEST_F (InspectorTest, AButtonThatDestroysItsPageActsOnlyAfterItsClick)
{
    open.state().select ({ Kind::Link, 0 });
    ShownPage shown (&page());
    click (*button (page(), "Remove connection"));
    // Right after the click both the page and the link are still there. The action waits for the
    // message loop, because running it inside the handler would destroy the button that is still
    // handling the click.
    EXPECT_EQ (shown.getComponent(), &page());
    EXPECT_TRUE (open.processor.layout.link[0].used);
    pumpMessages (5);
    EXPECT_FALSE (open.processor.layout.link[0].used);

    // A page replaced before the action runs takes its action with it.
    open.state().select ({ Kind::OutWire, 0 });
    click (*button (page(), "Disconnect from output A"));
    // Selecting the ring destroys the wire page while its disconnect is still waiting, so block 0
    // must keep output 0 and the new selection must stay.
    open.state().select ({ Kind::Ring, 0 });
    pumpMessages (5);
    EXPECT_EQ (open.processor.layout.inst[0].out, 0);
    EXPECT_EQ (open.state().selection, (UI::Selection { Kind::Ring, 0 }));
}

TEST_F (InspectorTest, TheOutputWirePageDisconnectsTheBlockInItsOutputsColour)
{
    open.state().select ({ Kind::OutWire, 3 });
    EXPECT_EQ (page().subtitle, "This block is a carrier: what it plays is heard through output B's path.");
    EXPECT_TRUE (page().dot.isTransparent());
    EXPECT_EQ (UI::Look::accentOf (page()), open.processor.layout.colour[1]);

    button (page(), "Disconnect from output B")->triggerClick();
    pumpMessages (5);
    // An out of -1 disconnects the block without removing it, so used stays true. The wire itself
    // is gone, and the selection falls back to nothing.
    EXPECT_EQ (open.processor.layout.inst[3].out, -1);
    EXPECT_TRUE (open.processor.layout.inst[3].used);
    EXPECT_EQ (open.state().selection, UI::Selection {});
}

TEST_F (InspectorTest, TheMatrixLfoPageIsBoundToTheMatrixLfo)
{
    open.state().select ({ Kind::MatrixLfo, 0 });
    // A knob bound to a neighbour's parameter would still look right on screen, so each label is
    // checked against the name it must control.
    const std::pair<const char*, const char*> knobs[] = {
        { "Rate", "rate" },        { "Delay", "delay" },      { "Pitch depth", "pmd" }, { "Amp depth", "amd" },
        { "Wheel pitch", "wpmd" }, { "Wheel amp", "wamd" },   { "Press pitch", "apmd" }, { "Press amp", "aamd" },
    };
    for (const auto& [label, name] : knobs)
        EXPECT_EQ (boundTo (knob (page(), label)), ParamId::mlfo (name)) << label;
    for (const auto* label : { "Shape", "Length (sync)", "Feel" })
        EXPECT_NE (choice (page(), label), nullptr) << label;
    EXPECT_EQ (knob (page(), "Delay")->getTooltip(), "Time to fade in: silent for the first half, then rising over the second");
    EXPECT_NE (button<UI::Toggle> (page(), "Restart on note"), nullptr);
}

TEST (MatrixLfoSummary, TwoPlainWavesShareOneLineThenTheHint)
{
    // The summary is text made from the processor alone, so no editor is opened.
    OrbalinProcessor processor;
    processor.resetAllParams();
    processor.layout.numDefs = 2;
    processor.setParam (ParamId::op (0, "pms"), 0.25f);
    processor.setParam (ParamId::op (0, "ams"), 0.0f);
    processor.setParam (ParamId::op (1, "pms"), 0.0f);
    processor.setParam (ParamId::op (1, "ams"), 0.5f);
    EXPECT_EQ (UI::matrixLfoSummary (processor),
               "Op 1: pitch 25%, amp 0%      Op 2: pitch 0%, amp 50%\n\n"
               "Click a block to change its sensitivities or give it its own LFO (\"+ own\").");

    // With type, cms and la changed, operator 2 gains a spread, 0.333 shown as 33%, and the "+
    // own" mark. Only the start of the text is compared, so what follows the blank line is left
    // open.
    processor.setParam (ParamId::op (1, "type"), 3.0f);
    processor.setParam (ParamId::op (1, "cms"), 0.333f);
    processor.setParam (ParamId::op (1, "la"), 0.5f);
    EXPECT_TRUE (UI::matrixLfoSummary (processor).startsWith ("Op 1: pitch 25%, amp 0%      Op 2: pitch 0%, amp 50%, spread 33% + own\n\n"));
}

TEST_F (InspectorTest, ALongSummaryScrollsInsideItsBox)
{
    open.state().select ({ Kind::MatrixLfo, 0 });
    auto editors = all<juce::TextEditor> (page());
    ASSERT_EQ (editors.size(), 1u);
    auto& summary = *editors[0];
    EXPECT_EQ (summary.getText(), UI::matrixLfoSummary (open.processor));
    // The text must be taller than its box, or the scroll bar check below would prove nothing.
    EXPECT_GT (summary.getTextHeight(), summary.getHeight());
    EXPECT_LE (summary.getBottom(), page().getHeight());
    bool scrolls = false;
    for (auto* bar : all<juce::ScrollBar> (summary))
        scrolls = scrolls || (bar->isVertical() && bar->isVisible());
    EXPECT_TRUE (scrolls);
}

TEST_F (InspectorTest, EachKindOfTabbedPageOpensOnTheTabShownLastOnIt)
{
    // The tab is remembered per kind of page, not per output: tab 1 chosen on output A is also
    // what output D opens on. The ring keeps its own, still 0 here, which holds only if no earlier
    // test left another value in rememberedTabs.
    open.state().select ({ Kind::Output, 0 });
    inspector.details().showTab (1);
    open.state().select ({ Kind::Output, 3 });
    EXPECT_NE (knob (page(), "Sustain"), nullptr);
    EXPECT_EQ (dynamic_cast<UI::TabbedPage&> (page()).shownTab(), 1);

    open.state().select ({ Kind::Ring, 0 });
    EXPECT_EQ (dynamic_cast<UI::TabbedPage&> (page()).shownTab(), 0);
    EXPECT_NE (choice (page(), "Input 1"), nullptr);

    // A click on the tab strip is remembered too, across a change message.
    auto* strip = all<UI::Tabs> (page()).front();
    // Seven tenths of the strip's width falls on the tab with index 3.
    click (*strip, { strip->getWidth() * 0.7f, 10.0f });
    EXPECT_EQ (UI::Details::rememberedTabs().ring, 3);
    // Moving block 4 to another output sends a change message while the ring page is showing. The
    // ring must come through it on tab 3, with the outputs' remembered tab still 1.
    open.processor.layout.inst[4].out = 3;
    open.processor.layoutChanged();
    pumpMessages (5);
    EXPECT_EQ (dynamic_cast<UI::TabbedPage&> (page()).shownTab(), 3);
    EXPECT_EQ (UI::Details::rememberedTabs().output, 1);

    // On a page without tabs nothing is remembered.
    open.state().select ({ Kind::Link, 0 });
    // A link page has no tabs, so this request must not overwrite either remembered value.
    inspector.details().showTab (4);
    EXPECT_EQ (UI::Details::rememberedTabs().output, 1);
    EXPECT_EQ (UI::Details::rememberedTabs().ring, 3);
}

TEST_F (InspectorTest, PagesDrawTheirHeaderAndHeadings)
{
    open.state().select ({ Kind::Output, 1 });
    // 772 and 60 are where the page starts in the editor's picture; the numbers added to them are
    // positions on the page.
    auto image = open.snapshot();
    const auto colour = open.processor.layout.colour[1];
    // The dot's centre, and the halo around it at a third of the colour.
    EXPECT_COLOUR_NEAR (pixel (image, 772 + 23, 60 + 24), colour, 12);
    // With a dot the title starts to its right, at 38; on the matrix LFO page, which has none, it
    // is looked for from 16. A bright pixel in the strip shows that the text was drawn.
    EXPECT_GT (brightest (image, { 772 + 38, 60 + 12, 120, 24 }).getPerceivedBrightness(), 0.8f);

    open.state().select ({ Kind::MatrixLfo, 0 });
    image = open.snapshot();
    EXPECT_TRUE (page().dot.isTransparent());
    // The rule after the "Operators" heading, right of its text.
    EXPECT_COLOUR_NEAR (pixel (image, 772 + 400, 60 + 412 + 7), UI::Theme::edge, 24);
    EXPECT_GT (brightest (image, { 772 + 16, 60 + 12, 100, 24 }).getPerceivedBrightness(), 0.8f);
}
} // namespace
