// The morph panel: its controls and their visibility, the preset shapes, the loop
// points, the run mode's respacing, the timeline and the pictures.
#include "EditorTestKit.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace EditorTestKit;
namespace UI = Orb::UI;

namespace
{
// Checks that the morph panel, the parameters and the layout's path stay in step, whichever of
// them changes. The fixture opens an editor and calls the panel's timer callback by hand, because
// visibility and the respacing of points follow a parameter change on the next tick. Changes to
// the path made outside the panel arrive through the processor's change message instead, so those
// tests pump the message loop. Control choices are sent synchronously, and their effect on
// parameters and layout is checked straight away.
juce::String morph (const char* name) { return Orb::ParamId::morph (name); }

class MorphPanel : public ::testing::Test
{
protected:
    // Comes first, since the references below are taken from it while the fixture is constructed.
    OpenEditor open;
    OrbalinProcessor& processor = open.processor;
    Orb::Layout& layout = open.processor.layout;
    UI::MorphPanel& panel = open.root().morphPanel;

    // Runs one timer step at once, so that a test need not wait for the real timer. The cast
    // reaches the callback through the juce::Timer base, where it is public.
    void tick() { static_cast<juce::Timer&> (panel).timerCallback(); }

    void set (const char* name, float value) { processor.setParam (morph (name), value); }

    juce::Image draw() { return panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f); }

    std::vector<juce::Component*> visibleControls()
    {
        std::vector<juce::Component*> list;
        // Looks at the panel's direct children alone, so the parts inside a choice or knob are not
        // listed separately.
        for (auto* c : panel.getChildren())
            if (c->isVisible())
                list.push_back (c);
        return list;
    }
};

TEST_F (MorphPanel, ControlsAreBoundToTheMorphParametersWithTheirLabels)
{
    const struct { UI::Knob& knob; const char* id; const char* label; } knobs[] = {
        { panel.length, "len", "Length" }, { panel.rate, "rate", "Rate" }, { panel.amount, "amt", "Amount" },
        { panel.scan, "scan", "Scan" }, { panel.wheelX, "wx", "Wheel X" }, { panel.wheelY, "wy", "Wheel Y" },
        { panel.pressX, "px", "Press X" }, { panel.pressY, "py", "Press Y" },
    };
    for (const auto& k : knobs)
    {
        // Compares the parameter objects themselves, so a knob bound to another parameter fails
        // even if the two have equal values.
        EXPECT_EQ (k.knob.parameter, processor.params.getParameter (morph (k.id))) << k.id;
        EXPECT_EQ (k.knob.label, k.label) << k.id;
    }

    const struct { UI::Toggle& toggle; const char* id; const char* text; } toggles[] = {
        { panel.pathOn, "pon", "Path on" }, { panel.eachNote, "voice", "Each note" },
        { panel.tempoSync, "sync", "Tempo sync" }, { panel.restart, "ks", "Restart on note" },
    };
    for (const auto& t : toggles)
    {
        EXPECT_EQ (t.toggle.getButtonText(), t.text);
        // Sets the parameter both ways, so a toggle that happens to start in the expected state
        // cannot pass. The button is read with no tick or message loop in between.
        set (t.id, 0.0f);
        EXPECT_FALSE (t.toggle.getToggleState()) << t.id;
        set (t.id, 1.0f);
        EXPECT_TRUE (t.toggle.getToggleState()) << t.id;
    }

    const struct { UI::Choice& choice; const char* id; const char* label; int items; } choices[] = {
        { panel.runsAs, "pmode", "Runs as", 2 }, { panel.division, "div", "Length", Orb::numDivisions },
        { panel.feel, "feel", "Feel", Orb::numFeels },
    };
    for (const auto& c : choices)
    {
        EXPECT_EQ (c.choice.label, c.label);
        EXPECT_EQ (c.choice.box.getNumItems(), c.items) << c.id;
        set (c.id, 1.0f);
        // Item ids are one above the parameter's index, because a juce::ComboBox uses id 0 for no
        // selection. Value 1 therefore selects id 2.
        EXPECT_EQ (c.choice.box.getSelectedId(), 2) << c.id;
    }
    EXPECT_EQ (panel.runsAs.box.getItemText (0), "Envelope");
    EXPECT_EQ (panel.loopFrom.label, "Loop from");
    EXPECT_EQ (panel.loopTo.label, "Loop to");
    EXPECT_EQ (panel.shapes.label, "");
    EXPECT_EQ (panel.shapes.box.getTextWhenNothingSelected(), "Shape...");

    EXPECT_EQ (panel.playButton.getButtonText(), "Play");
    EXPECT_EQ (panel.recordButton.getButtonText(), "Record");
    EXPECT_EQ (panel.editButton.getButtonText(), "Edit");
    EXPECT_EQ (panel.editButton.getTooltip(), "Click to add a point, drag to move one, double-click to delete");
    // The pictures further down cut the panel out of the whole page with these same numbers, so
    // moving the panel means changing both places.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (12, 596, 760, 196));
    EXPECT_EQ (panel.pad.getBounds(), juce::Rectangle<int> (12, 12, 178, 178));
    EXPECT_EQ (panel.timeline.getBounds(), juce::Rectangle<int> (204, 140, 320, 40));
}

TEST_F (MorphPanel, EachSettingShowsItsControlsAndNoneOverlap)
{
    // Lists what is shown in each setting besides the controls that are always there. The scan row
    // sets pmode and sync to 1 and still expects none of the path controls, since scanning hides
    // them whatever those two say.
    const struct Case { const char* what; float mode, pmode, sync; std::vector<juce::Component*> shown; } cases[] = {
        { "scan", 1, 1, 1, {} },
        { "envelope", 0, 0, 1, { &panel.pathOn, &panel.eachNote, &panel.playButton, &panel.recordButton, &panel.editButton,
                                 &panel.shapes, &panel.runsAs, &panel.amount, &panel.length, &panel.loopFrom, &panel.loopTo } },
        { "synced cycle", 0, 1, 1, { &panel.pathOn, &panel.eachNote, &panel.playButton, &panel.recordButton, &panel.editButton,
                                     &panel.shapes, &panel.runsAs, &panel.amount, &panel.tempoSync, &panel.restart,
                                     &panel.division, &panel.feel } },
        { "free cycle", 0, 1, 0, { &panel.pathOn, &panel.eachNote, &panel.playButton, &panel.recordButton, &panel.editButton,
                                   &panel.shapes, &panel.runsAs, &panel.amount, &panel.tempoSync, &panel.restart, &panel.rate } },
    };
    // Takes a copy, because the list of expected controls is extended and sorted below while the
    // table is const.
    for (auto c : cases)
    {
        set ("mode", c.mode);
        set ("pmode", c.pmode);
        set ("sync", c.sync);
        panel.updateVisibility();

        for (auto* always : std::initializer_list<juce::Component*> { &panel.pad, &panel.timeline, &panel.modeTabs, &panel.wheelX,
                                                                       &panel.wheelY, &panel.pressX, &panel.pressY })
            c.shown.push_back (always);
        if (c.mode > 0.5f)
            c.shown.push_back (&panel.scan);

        auto visible = visibleControls();
        // Sorting both lists by address makes the comparison independent of the order of the
        // children. Equality then catches a control too many as well as one missing.
        std::sort (visible.begin(), visible.end());
        std::sort (c.shown.begin(), c.shown.end());
        EXPECT_EQ (visible, c.shown) << c.what;
        EXPECT_EQ (panel.modeTabs.selected, c.mode > 0.5f ? 1 : 0) << c.what;

        // Compares each pair once. Rectangles that merely share an edge do not count as
        // intersecting.
        for (size_t i = 0; i < visible.size(); ++i)
            for (size_t j = i + 1; j < visible.size(); ++j)
                EXPECT_FALSE (visible[i]->getBounds().intersects (visible[j]->getBounds()))
                    << c.what << ": " << visible[i]->getBounds().toString() << " and " << visible[j]->getBounds().toString();
    }
}

TEST_F (MorphPanel, SwitchingRunsAsChangesTheControlsWithinOneTick)
{
    set ("mode", 0.0f);
    set ("pmode", 0.0f);
    set ("sync", 0.0f);
    // Lets the panel take in the starting settings, so the change below is the one thing the next
    // tick has to react to.
    tick();
    ASSERT_TRUE (panel.length.isVisible());
    panel.runsAs.box.setSelectedId (2, juce::sendNotificationSync);
    // The parameter follows the choice at once; the controls follow with the tick after it.
    EXPECT_EQ (processor.getParam (morph ("pmode")), 1.0f);
    tick();
    EXPECT_FALSE (panel.length.isVisible());
    EXPECT_FALSE (panel.loopFrom.isVisible());
    EXPECT_TRUE (panel.tempoSync.isVisible());
    EXPECT_TRUE (panel.restart.isVisible());
    EXPECT_TRUE (panel.rate.isVisible());
}

TEST_F (MorphPanel, TheTabsSetTheModeAndFollowItsChanges)
{
    set ("mode", 0.0f);
    tick();
    // Lands on the second tab. Here the controls change with the click itself, with no tick,
    // whereas a change of the parameter below needs one.
    click (panel.modeTabs, { 120.0f, 12.0f });
    EXPECT_EQ (processor.getParam (morph ("mode")), 1.0f);
    EXPECT_TRUE (panel.scan.isVisible());
    EXPECT_FALSE (panel.amount.isVisible());

    set ("mode", 0.0f); // an undo or a new patch
    tick();
    EXPECT_EQ (panel.modeTabs.selected, 0);
    EXPECT_FALSE (panel.scan.isVisible());
}

TEST_F (MorphPanel, TheModeButtonsSetThePadsModeAndOnlyOneIsOn)
{
    EXPECT_EQ (panel.pad.mode, UI::MorphPad::Mode::Play);
    EXPECT_TRUE (panel.playButton.getToggleState());
    const struct { juce::TextButton& button; UI::MorphPad::Mode mode; } cases[] = {
        { panel.editButton, UI::MorphPad::Mode::Edit }, { panel.recordButton, UI::MorphPad::Mode::Record },
        { panel.playButton, UI::MorphPad::Mode::Play },
    };
    for (const auto& c : cases)
    {
        // Calls the handler directly, without a mouse event, so the toggle states checked below
        // are the handler's own work. The cases end on Play, which proves that Play can be reached
        // again from another mode.
        c.button.onClick();
        EXPECT_EQ (panel.pad.mode, c.mode);
        for (auto* b : { &panel.playButton, &panel.recordButton, &panel.editButton })
            EXPECT_EQ (b->getToggleState(), b == &c.button) << b->getButtonText();
    }
}

TEST_F (MorphPanel, PresetShapesReplaceThePathAndTurnItOn)
{
    // Ids are those of the shape box, one above the index applyShape takes. Shape 2 is a circle of
    // 12 points starting at -2.356 radians, the top left, and its second point is a twelfth of a
    // turn further. In shape 3 the angle for y runs twice as fast as that for x: 0.785 against
    // 0.393. The times are left at 0 here and checked through the last point.
    const struct { int id; size_t count; Orb::PathPoint first, second; } cases[] = {
        { 1, 4, { 0, 0.08f, 0.08f }, { 0, 0.92f, 0.08f } },
        { 2, 12, { 0, 0.5f + 0.42f * std::cos (-2.356f), 0.5f + 0.42f * std::sin (-2.356f) },
                 { 0, 0.5f + 0.42f * std::cos (6.2831855f / 12.0f - 2.356f), 0.5f + 0.42f * std::sin (6.2831855f / 12.0f - 2.356f) } },
        { 3, 16, { 0, 0.5f, 0.5f }, { 0, 0.5f + 0.42f * std::sin (0.39269909f), 0.5f + 0.4f * std::sin (0.78539819f) } },
        { 4, 5, { 0, 0.05f, 0.05f }, { 0, 0.95f, 0.3f } },
        { 5, 2, { 0, 0.05f, 0.05f }, { 0, 0.95f, 0.95f } },
    };
    for (const float pmode : { 0.0f, 1.0f })
        for (const auto& c : cases)
        {
            set ("pmode", pmode);
            // The path is switched off and given a loop beforehand, so that each shape has to turn
            // it on and clear the loop itself.
            set ("pon", 0.0f);
            layout.loopStart = 0;
            layout.loopEnd = 1;
            panel.shapes.box.setSelectedId (c.id, juce::sendNotificationSync);

            ASSERT_EQ (layout.points.size(), c.count) << c.id;
            EXPECT_NEAR (layout.points[0].x, c.first.x, 1.0e-5f) << c.id;
            EXPECT_NEAR (layout.points[0].y, c.first.y, 1.0e-5f) << c.id;
            EXPECT_NEAR (layout.points[1].x, c.second.x, 1.0e-5f) << c.id;
            EXPECT_NEAR (layout.points[1].y, c.second.y, 1.0e-5f) << c.id;
            const float n = (float) c.count;
            // A cycle leaves room for the way back to its first point: four points are at 0, 1/4,
            // 1/2 and 3/4. An envelope of four ends at 1.
            EXPECT_FLOAT_EQ (layout.points.back().t, pmode > 0.5f ? (n - 1) / n : 1.0f) << c.id;
            EXPECT_EQ (processor.getParam (morph ("pon")), 1.0f) << c.id;
            EXPECT_EQ (layout.loopStart, -1);
            EXPECT_EQ (layout.loopEnd, -1);
            // Clearing the selection also lets the same shape be chosen twice, as a juce::ComboBox
            // does not report a choice of the id it already shows.
            EXPECT_EQ (panel.shapes.box.getSelectedId(), 0) << "back to Shape...";
            EXPECT_EQ (panel.loopFrom.box.getText(), "-");
            // One entry for each point and one for "-", refreshed without a tick.
            EXPECT_EQ (panel.loopFrom.box.getNumItems(), (int) c.count + 1);
        }

    // The same shape twice rebuilds it twice; an index out of range is A to D.
    layout.points.resize (3);
    // Three points are left over from a cut path, so a count of 12 shows that the circle was built
    // again.
    panel.shapes.box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (layout.points.size(), 12u);
    panel.applyShape (9);
    EXPECT_EQ (layout.points.size(), 2u);
}

TEST_F (MorphPanel, LoopChoicesNameEachPointAndWriteTheLoop)
{
    // Shape index 3 has five points, which gives six entries with "-" in front.
    panel.applyShape (3);
    auto& from = panel.loopFrom.box;
    ASSERT_EQ (from.getNumItems(), 6);
    EXPECT_EQ (from.getItemText (0), "-");
    EXPECT_EQ (from.getItemId (0), 1);
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ (from.getItemText (i), "Point " + juce::String (i));
        EXPECT_EQ (from.getItemId (i), i + 1);
    }

    // A loop index is the item id minus 2: id 1 is "-" and stands for -1, and id 3 reads "Point 2"
    // and stores index 1.
    from.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (layout.loopStart, 1);
    EXPECT_EQ (layout.loopEnd, -1);
    panel.loopTo.box.setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (layout.loopEnd, 3);
    EXPECT_EQ (layout.loopStart, 1);

    // A change elsewhere reaches the choices with the processor's change message.
    layout.loopStart = 2;
    layout.points.pop_back();
    processor.layoutChanged();
    // The change message is delivered by the message loop, so the choices are still the old ones
    // until it has run. The count is checked again below because the result of the wait is not
    // used.
    pumpUntil ([&] { return from.getNumItems() == 5; });
    EXPECT_EQ (from.getNumItems(), 5);
    EXPECT_EQ (from.getSelectedId(), 4);
    // Loop end 3 is the last of the four points left, so it stays valid and keeps id 5.
    EXPECT_EQ (panel.loopTo.box.getSelectedId(), 5);

    // A loaded loop point past the path's end shows as nothing and is written back as no point.
    layout.loopStart = 9;
    processor.layoutChanged();
    pumpUntil ([&] { return from.getSelectedId() == 0; });
    // A choice in one box writes both ends of the loop. The empty first box gives -1, which
    // replaces the 9, and id 3 gives 1.
    panel.loopTo.box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (layout.loopStart, -1);
    EXPECT_EQ (layout.loopEnd, 1);
}

TEST_F (MorphPanel, PadEditsRefreshTheLoopChoicesAndARecordingTheButtons)
{
    auto& pad = panel.pad;
    double now = 0.0;
    // Time comes from the local variable, so the ten moves below last one second however fast they
    // run.
    pad.clock = [&now] { return now; };
    panel.applyShape (4);
    panel.editButton.onClick();
    click (pad, { 89.0f, 89.0f });
    // Shape index 4 is the line of two points. The click in the middle of the pad adds a third,
    // and "-" makes four entries.
    EXPECT_EQ (panel.loopFrom.box.getNumItems(), 4);

    panel.recordButton.onClick();
    pad.mouseDown (mouseEvent (pad, { 20.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier));
    for (int i = 1; i <= 10; ++i)
    {
        now += 100.0;
        // x advances by 14 pixels while y switches between 62 on odd steps and 20 on even ones.
        // Each sample is a corner of the zigzag, so simplifying cannot drop any.
        pad.mouseDrag (mouseEvent (pad, { 20.0f + 14.0f * (float) i, 20.0f + 14.0f * (float) (i % 2) * 3.0f },
                                   juce::ModifierKeys::leftButtonModifier, 1, {}, true));
    }
    // Releases where the tenth move ended, at 20 + 14 * 10 = 160, so the release adds no new
    // place.
    pad.mouseUp (mouseEvent (pad, { 160.0f, 20.0f }, {}));
    EXPECT_EQ (pad.mode, UI::MorphPad::Mode::Play);
    EXPECT_TRUE (panel.playButton.getToggleState());
    EXPECT_FALSE (panel.recordButton.getToggleState());
    EXPECT_EQ (panel.loopFrom.box.getNumItems(), (int) layout.points.size() + 1);
    // The press and ten moves, all of them kept.
    EXPECT_EQ (layout.points.size(), 11u);
}

TEST_F (MorphPanel, SwitchingRunsAsRespacesEvenPointsAndKeepsRecordedTimes)
{
    set ("pmode", 0.0f);
    // The panel has to have seen the envelope mode before the switch, as it is on a tick that it
    // respaces the points for a new mode.
    tick();
    panel.applyShape (0); // 0, 1/3, 2/3, 1
    tick();
    panel.runsAs.box.setSelectedId (2, juce::sendNotificationSync);
    tick();
    ASSERT_EQ (layout.points.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (layout.points[(size_t) i].t, (float) i / 4.0f) << "cycle " << i;

    panel.runsAs.box.setSelectedId (1, juce::sendNotificationSync);
    tick();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (layout.points[(size_t) i].t, (float) i / 3.0f) << "envelope " << i;

    // 0.2 and 0.7 do not match an even spacing, which is how recorded times differ from spread
    // ones. They must survive the switch unchanged.
    const std::vector<Orb::PathPoint> recorded { { 0.0f, 0.1f, 0.1f }, { 0.2f, 0.9f, 0.1f }, { 0.7f, 0.9f, 0.9f }, { 1.0f, 0.1f, 0.9f } };
    layout.points = recorded;
    panel.runsAs.box.setSelectedId (2, juce::sendNotificationSync);
    tick();
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ (layout.points[i].t, recorded[i].t);
}

TEST_F (MorphPanel, APatchLoadedWithTheOtherRunModeKeepsItsPoints)
{
    // A cycle patch whose points were spread as for an envelope, loaded over an envelope patch.
    set ("pmode", 0.0f);
    panel.applyShape (0);
    tick();
    set ("pmode", 1.0f);
    // Saved before a tick, so the state holds the cycle mode together with points still at thirds.
    // A tick here would move them to quarters and the state would no longer be the one wanted.
    const auto cyclePatch = processor.saveState();
    // Back to the envelope, so that the load changes the run mode again.
    set ("pmode", 0.0f);
    tick();

    processor.loadState (cyclePatch);
    // This tick finds another run mode than the one before it, but the change came with a patch,
    // so the points stay at thirds.
    tick();
    ASSERT_EQ (layout.points.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (layout.points[(size_t) i].t, (float) i / 3.0f) << i;
}

//==============================================================================
TEST_F (MorphPanel, TheTimelineNamesTheModeAndTheDuration)
{
    // A synced cycle shows its division, followed by the feel when that is 1 or 2. A free cycle
    // shows 1 / rate, so 0.25 gives 4 seconds. The envelope shows len, and its row sets sync,
    // division and feel as well to show that they are ignored.
    const struct { const char* what; float pmode, sync, div, feel, rate, len; juce::String text; } cases[] = {
        { "synced triplet", 1, 1, 4, 2, 1, 1, juce::String (Orb::divisions[4].name) + " triplet" },
        { "synced dotted", 1, 1, 7, 1, 1, 1, juce::String (Orb::divisions[7].name) + " dotted" },
        { "synced straight", 1, 1, 4, 0, 1, 1, Orb::divisions[4].name },
        { "free cycle", 1, 0, 4, 0, 0.25f, 1, Orb::formatSeconds (4.0f) },
        { "envelope", 0, 1, 4, 2, 1, 2.5f, Orb::formatSeconds (2.5f) },
    };
    for (const auto& c : cases)
    {
        set ("pmode", c.pmode);
        set ("sync", c.sync);
        set ("div", c.div);
        set ("feel", c.feel);
        set ("rate", c.rate);
        set ("len", c.len);
        EXPECT_EQ (panel.timeline.durationText(), c.text) << c.what;
    }
}

TEST_F (MorphPanel, TheTimelineMarksPointsAndTheEnvelopeLoop)
{
    set ("pmode", 0.0f);
    // On a timeline 320 pixels wide the middle point is at 160. The loop from point 0 to point 1
    // covers the left half, so x = 80 is inside it and x = 240 is outside.
    layout.points = { { 0.0f, 0.1f, 0.1f }, { 0.5f, 0.9f, 0.1f }, { 1.0f, 0.9f, 0.9f } };
    layout.loopStart = 0;
    layout.loopEnd = 1;
    auto& timeline = panel.timeline;
    auto draw = [&] { return timeline.createComponentSnapshot (timeline.getLocalBounds(), true, 1.0f); };

    auto image = draw();
    const auto loopColour = pixel (image, 80, 14);
    // Compares the channels with each other, not with a fixed colour, so the test asks for a
    // clearly red tint and leaves its exact shade open.
    EXPECT_GT (loopColour.getRed(), loopColour.getBlue() + 40) << "the loop region";
    EXPECT_COLOUR_NEAR (pixel (image, 240, 14), UI::Theme::track, 2);
    // The mark of the middle point, at half the width.
    EXPECT_COLOUR_NEAR (pixel (image, 159, 7), UI::Theme::text, 2);
    EXPECT_GT (brightest (image, { 0, 28, 40, 12 }).getPerceivedBrightness(), 0.4f) << "Start";
    EXPECT_GT (brightest (image, { 280, 28, 40, 12 }).getPerceivedBrightness(), 0.4f) << "the length";

    layout.loopEnd = 3; // past the last point: no region
    image = draw();
    EXPECT_COLOUR_NEAR (pixel (image, 80, 14), UI::Theme::track, 2);
}

TEST_F (MorphPanel, PicturesOfEachControlSetLeaveTheSettingsAsTheyWere)
{
    panel.applyShape (3);
    layout.loopStart = 1;
    layout.loopEnd = 3;
    processor.layoutChanged();
    pumpMessages (50);
    // Chosen to differ from what some of the pages need, such as scan mode or an envelope, so
    // settings that were not put back would be noticed.
    set ("mode", 0.0f);
    set ("pmode", 1.0f);
    set ("sync", 1.0f);
    // A copy to compare with after the pages have been drawn, which goes through other run modes.
    const auto points = layout.points;

    const auto pages = open.editor->snapshotPages();
    std::vector<std::pair<juce::String, juce::Image>> parts;
    for (const auto& [name, image] : pages)
        parts.emplace_back (name + "_morph_panel", image.getClippedImage ({ 12, 596, 760, 196 }));
    keepPictures (pages);
    keepPictures (parts);

    std::map<juce::String, juce::Image> byName (pages.begin(), pages.end());
    // Checked before the lookups below, because indexing a map with a missing name would insert an
    // empty image instead of failing.
    for (const char* name : { "morph_edit_envelope", "morph_record_cycle", "morph_scan" })
        ASSERT_EQ (byName.count (name), 1u) << name;

    // The mode buttons' places, in the root: Edit on, then Record, then none showing in scan mode.
    const juce::Point<float> edit (12 + 700, 596 + 10), record (12 + 644, 596 + 10), length (12 + 358, 596 + 60);
    EXPECT_COLOUR_NEAR (pixel (byName["morph_edit_envelope"], edit.x, edit.y), UI::Theme::accent, 24);
    EXPECT_GT (brightest (byName["morph_edit_envelope"], juce::Rectangle<int> (40, 40).withCentre (length.toInt())).getPerceivedBrightness(),
               0.5f) << "the length knob";
    EXPECT_COLOUR_NEAR (pixel (byName["morph_record_cycle"], record.x, record.y), UI::Theme::accent, 24);
    // In scan mode the mode buttons are hidden, so the place where Edit was highlighted no longer
    // has the accent colour.
    EXPECT_FALSE (TestSupport::near (pixel (byName["morph_scan"], edit.x, edit.y), UI::Theme::accent, 40));

    EXPECT_EQ (processor.getParam (morph ("mode")), 0.0f);
    EXPECT_EQ (processor.getParam (morph ("pmode")), 1.0f);
    EXPECT_EQ (processor.getParam (morph ("sync")), 1.0f);
    EXPECT_EQ (panel.pad.mode, UI::MorphPad::Mode::Play);
    EXPECT_TRUE (panel.playButton.getToggleState());
    EXPECT_TRUE (panel.tempoSync.isVisible());
    // The points are compared after a tick, since a run mode left changed by the pictures would
    // respace them there and not earlier.
    tick();
    ASSERT_EQ (layout.points.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_EQ (layout.points[i].t, points[i].t);
}
} // namespace
