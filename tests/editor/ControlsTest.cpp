// The parameter-bound controls and the row layout.
#include "EditorTestKit.h"

#include "synth/ui/Choice.h"
#include "synth/ui/Knob.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/Look.h"
#include "synth/ui/Tabs.h"
#include "synth/ui/Theme.h"
#include "synth/ui/Toggle.h"

using namespace EditorTestKit;
namespace UI = Orb::UI;

namespace
{
// The processor and the look are members, so they outlive the controls each test makes as locals.
class Controls : public ::testing::Test
{
protected:
    OrbalinProcessor processor;
    UI::Look look;

    // Lends the fixture's look to the component for one snapshot and takes it away again, so the
    // component keeps no pointer to it. At scale 1 a pixel of the image has the same coordinates
    // as in the component.
    juce::Image draw (juce::Component& c)
    {
        c.setLookAndFeel (&look);
        auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
        c.setLookAndFeel (nullptr);
        return image;
    }
};

TEST_F (Controls, KnobFaceIsTheLargestCentredSquareAboveTheTextStrip)
{
    struct Case { int w, h; juce::Rectangle<int> face; };
    // The text strip is 26 pixels high. At 60 x 80 that leaves 60 x 54, so the face is 54 square
    // and starts at (60 - 54) / 2 = 3. With 26 pixels or less in height the face shrinks to
    // nothing at the middle of the width.
    const Case cases[] = {
        { 60, 80, { 3, 0, 54, 54 } },
        { 80, 60, { 23, 0, 34, 34 } },
        { 74, 84, { 8, 0, 58, 58 } },
        { 40, 20, { 20, 0, 0, 0 } },  // shorter than the strip: texts only
        { 50, 10, { 25, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        UI::Knob knob (processor, "master", "Master");
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.slider.getBounds(), c.face) << c.w << " x " << c.h;
    }
}

TEST_F (Controls, KnobIsARotaryDragOf270DegreesWithoutTextBoxOrPopup)
{
    UI::Knob knob (processor, "master", "Master");
    EXPECT_EQ (knob.getNumChildComponents(), 1);
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    const auto rotary = knob.slider.getRotaryParameters();
    // The angles are 1.25 pi and 2.75 pi, clockwise from the top, so the sweep is 1.5 pi or 270
    // degrees with the gap at the bottom.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 3.9269907f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 8.6393795f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_FALSE (knob.slider.getVelocityBasedMode());
    EXPECT_EQ (knob.parameter, processor.params.getParameter ("master"));
    EXPECT_EQ (knob.slider.getTooltip(), "Master");
}

TEST_F (Controls, KnobDragMovesTheParameterInOneGesture)
{
    processor.setParam ("master", 0.2f);
    UI::Knob knob (processor, "master", "Master");
    knob.setSize (60, 80);
    GestureCount gestures (*knob.parameter);

    // 180 pixels cover the whole range: 45 pixels up is a quarter of it.
    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();
    drag (knob.slider, centre, centre.translated (0.0f, -45.0f));
    EXPECT_NEAR (processor.getParam ("master"), 0.45f, 0.01f);
    // The drag is sent as eight moves, but a host must see one begin and one end, or it would
    // record several edits for one drag.
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_GT (gestures.changes, 0);

    // Moving right raises the value at the same rate as moving up, counted from where the last
    // drag ended: 0.45 + 30 / 180 is about 0.617.
    drag (knob.slider, centre, centre.translated (30.0f, 0.0f));
    EXPECT_NEAR (processor.getParam ("master"), 0.45f + 30.0f / 180.0f, 0.01f);
}

TEST_F (Controls, KnobDoubleClickAndAltClickResetToTheDefault)
{
    UI::Knob knob (processor, "bend", "Bend range");
    knob.setSize (60, 80);
    const auto centre = knob.slider.getLocalBounds().getCentre().toFloat();

    // Moves the value off its default of 2 first, so that a reset which does nothing would show.
    processor.setParam ("bend", 12.0f);
    doubleClick (knob.slider, centre);
    EXPECT_FLOAT_EQ (processor.getParam ("bend"), 2.0f);

    processor.setParam ("bend", 7.0f);
    click (knob.slider, centre, juce::ModifierKeys::altModifier);
    EXPECT_FLOAT_EQ (processor.getParam ("bend"), 2.0f);
}

TEST_F (Controls, KnobFollowsChangesMadeElsewhere)
{
    UI::Knob knob (processor, "master", "Master");
    UI::Knob twin (processor, "master", "Master");
    knob.setSize (60, 80);
    twin.setSize (60, 80);

    processor.setParam ("master", 0.25f);
    // No messages are pumped after setParam, so the slider must already have followed when the
    // call returns.
    EXPECT_NEAR (knob.slider.getValue(), 0.25, 1.0e-6);

    const auto centre = twin.slider.getLocalBounds().getCentre().toFloat();
    // 18 pixels up is 18 / 180 = 0.1 of the range, taking the shared parameter from 0.25 to 0.35.
    drag (twin.slider, centre, centre.translated (0.0f, -18.0f));
    EXPECT_NEAR (knob.slider.getValue(), 0.35, 0.01);

    // The undo step is stored before the change to 0.9, so undoing returns to 0.35 and the knob
    // must show that too.
    processor.pushUndo();
    processor.setParam ("master", 0.9f);
    ASSERT_TRUE (processor.undo());
    EXPECT_NEAR (knob.slider.getValue(), 0.35, 0.01);
}

TEST_F (Controls, KnobShowsItsValueAboveItsLabelAndOnlyTheValueWhenVeryShort)
{
    processor.setParam ("master", 0.5f);
    UI::Knob knob (processor, "master", "Master");

    // The value row is bold text, the label row muted text.
    knob.setSize (60, 80);
    auto image = draw (knob);
    // Under the 54-pixel face the strip splits into two rows of 13: the value from y 54 and the
    // label from y 67.
    EXPECT_COLOUR_NEAR (TestSupport::strongest (image, { 0, 54, 60, 13 }), UI::Theme::text, 40);
    EXPECT_COLOUR_NEAR (TestSupport::strongest (image, { 0, 67, 60, 13 }), UI::Theme::muted, 40);

    // At 12 pixels there is no room for two rows, so the value takes the full height.
    knob.setSize (60, 12);
    image = draw (knob);
    EXPECT_COLOUR_NEAR (TestSupport::strongest (image, { 0, 0, 60, 12 }), UI::Theme::text, 40);
}

TEST_F (Controls, KnobWithoutParameterShowsNoValueAndDoesNothing)
{
    UI::Knob knob (processor, "no_such_parameter", "Nothing");
    knob.setSize (60, 80);
    EXPECT_EQ (knob.parameter, nullptr);
    // An unknown id leaves the parameter null. The control must still be built and drawn: its
    // value row stays fully transparent while the label is painted.
    EXPECT_FALSE (knob.slider.isEnabled());
    const auto image = draw (knob);
    EXPECT_EQ (TestSupport::strongest (image, { 0, 54, 60, 13 }).getAlpha(), 0);
    EXPECT_GT (TestSupport::strongest (image, { 0, 67, 60, 13 }).getAlpha(), 0);
}

TEST_F (Controls, AKnobTooltipCoversTheWholeControl)
{
    UI::Knob knob (processor, "master", "Master");
    knob.setSize (60, 80);
    // getComponentAt finds nothing in an invisible component.
    knob.setVisible (true);
    knob.setTooltip ("How loud everything is");

    // The points lie on the face, on the label row and in the 3-pixel margin left of the face. The
    // first hits the slider and the others the knob itself, so both must give the same text.
    for (const auto at : { juce::Point<int> (30, 27), juce::Point<int> (30, 74), juce::Point<int> (1, 5) })
    {
        auto* client = dynamic_cast<juce::TooltipClient*> (knob.getComponentAt (at));
        ASSERT_NE (client, nullptr) << at.toString();
        EXPECT_EQ (client->getTooltip(), "How loud everything is") << at.toString();
    }
}

TEST_F (Controls, BoundChoiceListsTheParameterChoicesAndFollowsIt)
{
    UI::Choice choice (processor, "mo_mode", "Mode");
    ASSERT_EQ (choice.box.getNumItems(), 2);
    EXPECT_EQ (choice.box.getItemText (0), "XY pad");
    // Item ids are the choice index plus one, because a ComboBox uses id 0 for no selection.
    // Parameter value 1 is therefore id 2.
    EXPECT_EQ (choice.box.getItemId (1), 2);
    EXPECT_EQ (choice.getNumChildComponents(), 1);

    processor.setParam ("mo_mode", 1.0f);
    EXPECT_EQ (choice.box.getSelectedId(), 2);

    // The synchronous notification makes the parameter change before the next line reads it.
    choice.box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.getParam ("mo_mode"), 0.0f);
}

TEST_F (Controls, ChoiceWithoutAChoiceParameterHasNoItems)
{
    // One id does not exist and the other names a parameter that is not a choice; both must give
    // an empty box rather than fail.
    for (const auto* id : { "no_such_parameter", "master" })
    {
        UI::Choice choice (processor, id, "Label");
        EXPECT_EQ (choice.box.getNumItems(), 0) << id;
    }
    UI::Choice unbound ("Wave");
    EXPECT_EQ (unbound.box.getNumItems(), 0);
    unbound.box.addItem ("Sine", 1);
    EXPECT_EQ (unbound.box.getNumItems(), 1);
}

TEST_F (Controls, ChoiceBoxSitsUnderItsLabelOrTakesTheWholeHeight)
{
    struct Case { const char* label; int w, h; juce::Rectangle<int> box; };
    // A label takes the top 15 pixels and the box is at most 26 high, centred in the rest. At
    // height 60 that rest is 45, so the box starts at 15 + 9 = 24. With less room the box shrinks,
    // down to zero height when the label uses it all.
    const Case cases[] = {
        { "Mode", 120, 41, { 0, 15, 120, 26 } },
        { "Mode", 120, 60, { 0, 15 + (45 - 26) / 2, 120, 26 } },
        { "", 120, 20, { 0, 0, 120, 20 } },
        { "", 120, 40, { 0, 7, 120, 26 } },
        { "Mode", 100, 10, { 0, 10, 100, 0 } },
    };
    for (const auto& c : cases)
    {
        UI::Choice choice (juce::String (c.label));
        choice.setSize (c.w, c.h);
        EXPECT_EQ (choice.box.getBounds(), c.box) << "'" << c.label << "' " << c.w << " x " << c.h;
    }
}

TEST_F (Controls, ToggleSwitchesItsParameterAndFollowsIt)
{
    UI::Toggle toggle (processor, "rm_on", "Ring on");
    toggle.setSize (120, 24);
    // A JUCE button does not go down while it is invisible, so the click below would have no
    // effect.
    toggle.setVisible (true);
    EXPECT_EQ (toggle.getButtonText(), "Ring on");

    processor.setParam ("rm_on", 0.0f);
    EXPECT_FALSE (toggle.getToggleState());

    GestureCount gestures (*processor.params.getParameter ("rm_on"));
    click (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_GT (processor.getParam ("rm_on"), 0.5f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    processor.setParam ("rm_on", 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (Controls, TabsSelectByClickAndReportOnlyChanges)
{
    UI::Tabs tabs ({ "Filter", "Envelopes", "LFO 1" }, 0);
    tabs.setSize (300, 28);
    std::vector<int> reported;
    tabs.onChange = [&] (int i) { reported.push_back (i); };

    // Each tab is 100 pixels wide. This click lands on the first, already selected, so nothing is
    // reported; x 299 falls in the third and x 150 in the second.
    click (tabs, { 50.0f, 14.0f });
    EXPECT_TRUE (reported.empty());

    click (tabs, { 299.0f, 14.0f });
    EXPECT_EQ (tabs.selected, 2);
    click (tabs, { 150.0f, 14.0f });
    EXPECT_EQ (tabs.selected, 1);
    EXPECT_EQ (reported, (std::vector<int> { 2, 1 }));

    // Selecting must also work with no callback set.
    tabs.onChange = nullptr;
    click (tabs, { 0.0f, 14.0f });
    EXPECT_EQ (tabs.selected, 0);
}

TEST_F (Controls, TabsHighlightTheSelectedTabInTheAccent)
{
    UI::Tabs tabs ({ "A", "B" }, 1);
    tabs.setSize (200, 28);
    const auto accent = juce::Colour (0xff19c9b6);
    // The accent reaches the tabs as a colour string in the component's properties, so it has to
    // be set before drawing.
    tabs.getProperties().set ("accent", accent.toString());

    const auto image = draw (tabs);
    const auto background = UI::Theme::bg.withAlpha (0.6f);
    // The tabs are 100 pixels wide: x 110 is inside the selected one, with a 22% accent over the
    // background, and x 10 is in the plain one.
    EXPECT_COLOUR_NEAR (image.getPixelAt (110, 8), background.overlaidWith (accent.withAlpha (0.22f)), 3);
    EXPECT_COLOUR_NEAR (image.getPixelAt (10, 8), background, 3);
    // The selected tab's outline.
    EXPECT_GT (image.getPixelAt (102, 14).getGreen(), image.getPixelAt (110, 8).getGreen());
}

TEST (LayoutRow, ItemsShareTheWidthAndEmptyEntriesKeepTheirPlace)
{
    juce::Component a, b, c;
    // Two gaps of 8 leave 84 pixels, or 28 for each of three items, so they start 36 apart.
    UI::layoutRow ({ 0, 0, 100, 30 }, { &a, &b, &c }, 8);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 28, 30));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (36, 0, 28, 30));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (72, 0, 28, 30));

    // The null entry still counts: (101 - 2 * 4) / 3 = 31, and the third item starts at 10 + 2 *
    // 35 = 80, leaving the middle place empty.
    UI::layoutRow ({ 10, 5, 101, 20 }, { &a, nullptr, &c }, 4);
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (10, 5, 31, 20));
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (80, 5, 31, 20));

    UI::layoutRow ({ 0, 0, 50, 10 }, {}, 4); // nothing to place
}
} // namespace
