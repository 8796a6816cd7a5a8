/*
 * Draws controls into images through the methods of Look and compares chosen pixels with Theme
 * colours; it also checks the colours, fonts and label bounds that Look hands to the framework.
 * Many pixel tests share one path: a control is put on a page, its state is set, render runs one
 * draw method, and a few points are compared. Mouse states are passed as arguments, so no mouse is
 * needed. Accents travel as an "accent" property, set on a component and looked up from it or from
 * those inside it. The coordinates follow from the image sizes, so changing a size means working
 * out its points again.
 */
#include "synth/ui/Look.h"
#include "synth/ui/Theme.h"
#include "Pixels.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

using namespace Orb::UI;
using TestSupport::render;

namespace
{
    // Differs from Theme::accent, so a test can tell an inherited accent from the default one.
    const juce::Colour green (0xff30d080);

    void setAccent (juce::Component& c, juce::Colour colour)
    {
        // The colour is stored as text, and Look::accentOf has to turn it back into the same
        // colour, alpha included.
        c.getProperties().set ("accent", colour.toString());
    }

    // A control inside a page, as the windows hold them.
    template <typename Control>
    struct OnPage
    {
        // Gives the control a parent, so that an accent set here can reach it by inheritance.
        juce::Component page;
        Control control;

        OnPage (int w, int h)
        {
            page.setSize (w + 20, h + 20);
            page.addAndMakeVisible (control);
            control.setBounds (0, 0, w, h);
        }
    };
}

TEST (Look, SetsTheThemeColoursOnTheFrameworkIds)
{
    Look look;
    const std::pair<int, juce::Colour> expected[] {
        { juce::ResizableWindow::backgroundColourId, Theme::bg },
        { juce::Label::textColourId, Theme::text },
        { juce::ComboBox::textColourId, Theme::text },
        { juce::ComboBox::arrowColourId, Theme::muted },
        { juce::PopupMenu::backgroundColourId, Theme::panelHi },
        { juce::PopupMenu::textColourId, Theme::text },
        { juce::PopupMenu::headerTextColourId, Theme::muted },
        { juce::PopupMenu::highlightedBackgroundColourId, Theme::accent.withAlpha (0.35f) },
        { juce::PopupMenu::highlightedTextColourId, juce::Colours::white },
        { juce::TextButton::textColourOffId, Theme::text },
        { juce::TextButton::textColourOnId, juce::Colours::white },
        { juce::TextButton::buttonColourId, Theme::panelHi },
        { juce::TextButton::buttonOnColourId, Theme::accent },
        { juce::ToggleButton::textColourId, Theme::text },
        { juce::Slider::textBoxTextColourId, Theme::text },
        { juce::TooltipWindow::backgroundColourId, Theme::panelHi },
        { juce::TooltipWindow::textColourId, Theme::text },
        { juce::TooltipWindow::outlineColourId, Theme::edgeHi },
        { juce::TextEditor::backgroundColourId, Theme::bg },
        { juce::TextEditor::textColourId, Theme::text },
        { juce::TextEditor::outlineColourId, Theme::edge },
        { juce::TextEditor::focusedOutlineColourId, Theme::accent },
        { juce::AlertWindow::backgroundColourId, Theme::panelHi },
        { juce::AlertWindow::textColourId, Theme::text },
        { juce::AlertWindow::outlineColourId, Theme::edgeHi },
        { juce::ColourSelector::backgroundColourId, Theme::panelHi },
        { juce::ProgressBar::backgroundColourId, Theme::track },
        { juce::ProgressBar::foregroundColourId, Theme::accent },
        { juce::ListBox::backgroundColourId, Theme::bg },
        { juce::ListBox::outlineColourId, Theme::edge },
        { juce::ListBox::textColourId, Theme::text },
    };

    // The id is printed in hex, since a failure would otherwise show two colours and not say which
    // entry they belong to.
    for (const auto& [id, colour] : expected)
        EXPECT_EQ (look.findColour (id), colour) << "colour id 0x" << std::hex << id;

    // 0.35 of 255 is 89.25, held as 89 in the eight-bit alpha.
    EXPECT_EQ (Theme::accent.withAlpha (0.35f).getAlpha(), 89);
}

TEST (Look, ThemeColoursHaveTheirValues)
{
    // The other tests name the Theme constants and so follow a changed theme without failing. This
    // table holds the numbers themselves, so a theme colour changed on purpose has to be changed
    // here too.
    const std::pair<juce::Colour, juce::uint32> colours[] {
        { Theme::bg, 0xff0a0c12 }, { Theme::panel, 0xff131621 }, { Theme::panelHi, 0xff1a1e2c },
        { Theme::edge, 0xff262b3d }, { Theme::edgeHi, 0xff353b52 }, { Theme::track, 0xff23283a },
        { Theme::text, 0xffe7e9f2 }, { Theme::muted, 0xff8a90a8 }, { Theme::dim, 0xff585e76 },
        { Theme::accent, 0xff8b6cff }, { Theme::modBlock, 0xff3a3f58 }, { Theme::wire, 0xffa9aed6 },
        { Theme::danger, 0xffff4d7a } };
    for (const auto& [colour, argb] : colours)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (Look, AccentIsInheritedFromTheNearestAncestor)
{
    // The chain is window, page, row, control. The children are added without being made visible,
    // so the lookup must not depend on visibility.
    juce::Component window, page, row, control;
    window.addChildComponent (page);
    page.addChildComponent (row);
    row.addChildComponent (control);

    EXPECT_EQ (Look::accentOf (control), Theme::accent);

    setAccent (window, juce::Colours::orange);
    EXPECT_EQ (Look::accentOf (control), juce::Colours::orange);

    setAccent (page, green);
    EXPECT_EQ (Look::accentOf (control), green);
    // The search goes upwards only: green on the page leaves the window above it orange.
    EXPECT_EQ (Look::accentOf (window), juce::Colours::orange);

    // The control's own accent comes before its ancestors', and its alpha of 0x80 must survive
    // being stored as text.
    setAccent (control, juce::Colour (0x80102030));
    EXPECT_EQ (Look::accentOf (control), juce::Colour (0x80102030));
    EXPECT_EQ (Look::accentOf (row), green);

    // With the page's accent gone the row falls back to the window's orange, so a result found
    // earlier must not be remembered.
    page.getProperties().remove ("accent");
    EXPECT_EQ (Look::accentOf (row), juce::Colours::orange);
}

TEST (Look, FontsOfButtonsMenusBoxesAndLabels)
{
    Look look;
    juce::TextButton button ("b");
    juce::ComboBox box;
    juce::Label label ("l", "text");
    // Large and bold on purpose: getLabelFont must return its own plain 12.5 font whatever the
    // label carries.
    label.setFont (juce::Font (30.0f, juce::Font::bold));

    // The font must not grow or shrink with the button's height.
    for (int height : { 10, 24, 80 })
    {
        const auto f = look.getTextButtonFont (button, height);
        EXPECT_FLOAT_EQ (f.getHeight(), 12.5f);
        EXPECT_TRUE (f.isBold());
    }
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_FALSE (look.getPopupMenuFont().isBold());
    EXPECT_FLOAT_EQ (look.getComboBoxFont (box).getHeight(), 12.5f);
    EXPECT_FALSE (look.getComboBoxFont (box).isBold());
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 12.5f);
    EXPECT_FALSE (look.getLabelFont (label).isBold());
}

TEST (Look, ComboBoxTextSitsLeftOfTheChevron)
{
    Look look;
    juce::ComboBox box;
    box.setSize (150, 24);
    juce::Label label;
    look.positionComboBoxText (box, label);
    // The label runs from x 8 to 8 + 124 = 132, which leaves 18 of the box's 150 pixels on the
    // right.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (8, 0, 124, 24));
    // The label was never given a font here, so the 12.5 comes from positionComboBoxText, which
    // sets the font as well as the bounds.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 12.5f);
}

TEST (LookButton, FillAndOutlineFollowTheButtonState)
{
    Look look;
    OnPage<juce::TextButton> b (100, 30);

    struct Case { bool on, over, down; juce::Colour fill, outline; };
    // In the off state, down decides the fill before over does, while the outline brightens for
    // over alone. When the button is on, neither changes anything, so the last two rows expect the
    // same colours.
    const Case cases[] {
        { false, false, false, Theme::panelHi, Theme::edgeHi },
        { false, true, false, Theme::panelHi.brighter (0.07f), Theme::edgeHi.brighter (0.2f) },
        { false, false, true, Theme::panelHi.brighter (0.15f), Theme::edgeHi },
        { false, true, true, Theme::panelHi.brighter (0.15f), Theme::edgeHi.brighter (0.2f) },
        { true, false, false, Theme::accent.withAlpha (0.9f), Theme::accent.brighter (0.3f) },
        { true, true, true, Theme::accent.withAlpha (0.9f), Theme::accent.brighter (0.3f) },
    };

    for (const auto& c : cases)
    {
        b.control.setToggleState (c.on, juce::dontSendNotification);
        const auto image = render (100, 30, [&] (juce::Graphics& g) {
            // Red is the background colour the framework would pass in. It appears in no expected
            // value, so a draw method that used it would fail.
            look.drawButtonBackground (g, b.control, juce::Colours::red, c.over, c.down);
        });
        SCOPED_TRACE (testing::Message() << "on " << c.on << " over " << c.over << " down " << c.down);
        EXPECT_COLOUR_NEAR (image.getPixelAt (50, 15), c.fill, 3);  // translucent fills lose a little to premultiplying
        EXPECT_COLOUR_NEAR (image.getPixelAt (50, 0), c.outline, 1);
        EXPECT_COLOUR_NEAR (image.getPixelAt (0, 15), c.outline, 1);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);  // corner 6
    }
}

TEST (LookButton, ToggledButtonTakesThePageAccent)
{
    Look look;
    OnPage<juce::TextButton> b (100, 30);
    setAccent (b.page, green);
    b.control.setToggleState (true, juce::dontSendNotification);

    // The background argument is a transparent colour here, so the green can come only from the
    // page's accent.
    const auto image = render (100, 30, [&] (juce::Graphics& g) { look.drawButtonBackground (g, b.control, {}, false, false); });
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 15), green.withAlpha (0.9f), 3);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 0), green.brighter (0.3f), 1);
}

TEST (LookButton, TextColourIsWhiteWhenOnTextWhenEnabledDimWhenDisabled)
{
    Look look;
    OnPage<juce::TextButton> b (120, 30);
    // Wide letters with thick strokes give pixels that the text covers almost fully, which the
    // colour check below needs.
    b.control.setButtonText ("MWMW");

    struct Case { bool on, enabled; juce::Colour colour; };
    // Disabling dims the text only while the button is off; a button that is on keeps white text
    // either way.
    const Case cases[] {
        { false, true, Theme::text },
        { false, false, Theme::dim },
        { true, true, juce::Colours::white },
        { true, false, juce::Colours::white },
    };

    for (const auto& c : cases)
    {
        b.control.setToggleState (c.on, juce::dontSendNotification);
        b.control.setEnabled (c.enabled);
        const auto image = render (120, 30, [&] (juce::Graphics& g) { look.drawButtonText (g, b.control, true, true); });
        const auto strongest = TestSupport::strongest (image, image.getBounds());
        SCOPED_TRACE (testing::Message() << "on " << c.on << " enabled " << c.enabled);
        // Comes before the colour check because a faint pixel keeps too little colour: its
        // channels are stored multiplied by alpha in eight bits, and making it opaque again would
        // magnify the rounding.
        ASSERT_GT (strongest.getAlpha(), 200);
        EXPECT_COLOUR_NEAR (strongest.withAlpha (1.0f), c.colour, 3);

        // centred: as much ink either side of the middle, none within 4 pixels of the sides
        EXPECT_EQ (TestSupport::strongest (image, { 0, 0, 4, 30 }).getAlpha(), 0);
        EXPECT_EQ (TestSupport::strongest (image, { 116, 0, 4, 30 }).getAlpha(), 0);
        // The two areas mirror each other about x 60, the middle of the 120 pixel button, so text
        // pushed to one side would leave one of them without strong ink.
        EXPECT_GT (TestSupport::strongest (image, { 30, 0, 30, 30 }).getAlpha(), 200);
        EXPECT_GT (TestSupport::strongest (image, { 60, 0, 30, 30 }).getAlpha(), 200);
    }
}

TEST (LookToggle, PillKnobAndRingShowTheState)
{
    Look look;
    OnPage<juce::ToggleButton> t (120, 24);

    // off: a track pill with a dimmed knob on the left
    auto image = render (120, 24, [&] (juce::Graphics& g) { look.drawToggleButton (g, t.control, false, false); });
    // To the right of the knob, which is centred at x 9 and ends near 14, so the bare pill shows.
    EXPECT_EQ (image.getPixelAt (24, 12), Theme::track);
    for (int x : { 5, 9, 12 })  // knob centred 7 right of the pill's left edge, 10 across
        EXPECT_COLOUR_NEAR (image.getPixelAt (x, 12), TestSupport::over (Theme::track, juce::Colours::white, 0.6f), 2) << x;
    EXPECT_EQ (image.getPixelAt (15, 3).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 12).getAlpha(), 0);
    // Inside the pill's width but outside its rounded end, so a square-ended pill would fail here.
    EXPECT_EQ (image.getPixelAt (2, 4).getAlpha(), 0);

    // on: an accent pill with a ring, the white knob on the right
    t.control.setToggleState (true, juce::dontSendNotification);
    image = render (120, 24, [&] (juce::Graphics& g) { look.drawToggleButton (g, t.control, false, false); });
    // The knob has moved to a centre of x 21 and now starts near 16, so x 6 shows the pill's own
    // fill.
    EXPECT_COLOUR_NEAR (image.getPixelAt (6, 12), Theme::accent.withAlpha (0.85f), 3);
    for (int x : { 17, 21, 24 })  // knob centred 19 right of the pill's left edge
        EXPECT_EQ (image.getPixelAt (x, 12), juce::Colours::white) << x;
    // This point and the next were empty in the off state. They lie just outside the pill, so the
    // faint accent there is the ring.
    EXPECT_COLOUR_NEAR (image.getPixelAt (15, 3), Theme::accent.withAlpha (0.25f), 3);
    EXPECT_COLOUR_NEAR (image.getPixelAt (0, 12), Theme::accent.withAlpha (0.25f), 3);
}

TEST (LookToggle, PillTakesThePageAccentAndCentresOnTallButtons)
{
    Look look;
    OnPage<juce::ToggleButton> t (120, 60);
    setAccent (t.page, green);
    t.control.setToggleState (true, juce::dontSendNotification);

    const auto image = render (120, 60, [&] (juce::Graphics& g) { look.drawToggleButton (g, t.control, false, false); });
    // Row 30 is the middle of the 60 pixel height, as row 12 was for the 24 pixel button.
    EXPECT_COLOUR_NEAR (image.getPixelAt (6, 30), green.withAlpha (0.85f), 3);
    EXPECT_EQ (image.getPixelAt (21, 30), juce::Colours::white);
    // Row 12 is where the pill would lie if it were placed from the top instead of being centred.
    EXPECT_EQ (image.getPixelAt (6, 12).getAlpha(), 0);
}

TEST (LookToggle, LabelIsFullTextOnlyUnderTheMouse)
{
    Look look;
    OnPage<juce::ToggleButton> t (140, 24);
    t.control.setButtonText ("MWMWM");

    for (bool over : { true, false })
    {
        const auto image = render (140, 24, [&] (juce::Graphics& g) { look.drawToggleButton (g, t.control, over, false); });
        // The text area starts at x 34 and runs to the right edge, 34 + 106 = 140, so no pixel of
        // the pill is taken for ink.
        const auto ink = TestSupport::strongest (image, { 34, 0, 106, 24 });
        // Away from the mouse the text is drawn at 0.85 alpha: 0.85 x 255 is 216.75, or 217.
        EXPECT_NEAR (ink.getAlpha(), over ? 255 : 217, 2) << "over " << over;
        EXPECT_COLOUR_NEAR (ink.withAlpha (1.0f), Theme::text, 3);
        // Columns 30 to 33 stay empty and keep the text apart from the pill.
        EXPECT_EQ (TestSupport::strongest (image, { 30, 0, 4, 24 }).getAlpha(), 0);
    }
}

TEST (LookMenu, PopupBackgroundIsPanelHiWithAnEdgeHiFrame)
{
    Look look;
    const auto image = render (100, 60, [&] (juce::Graphics& g) { look.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_EQ (image.getPixelAt (50, 30), Theme::panelHi);
    // The last point is the corner itself: the frame is square, so the corner has the full edge
    // colour where a rounded box would be transparent.
    for (auto p : { juce::Point<int> (0, 30), { 99, 30 }, { 50, 0 }, { 50, 59 }, { 0, 0 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), Theme::edgeHi) << p.toString();
}

TEST (LookComboBox, IdleBoxIsPanelHiWithAnEdgeHiOutlineAndAMutedChevron)
{
    Look look;
    OnPage<juce::ComboBox> c (150, 24);
    // The box is drawn idle on a page with a green accent, yet the colours expected below are
    // those of the theme: the accent must not show.
    setAccent (c.page, green);

    const auto image = render (150, 24, [&] (juce::Graphics& g) { look.drawComboBox (g, 150, 24, false, 0, 0, 150, 24, c.control); });
    EXPECT_EQ (image.getPixelAt (40, 12), Theme::panelHi);
    EXPECT_COLOUR_NEAR (image.getPixelAt (0, 12), Theme::edgeHi, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (75, 23), Theme::edgeHi, 1);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    // the chevron's ink lies between panelHi and muted, and reaches well towards muted
    float most = 0.0f;
    for (int y = 6; y < 18; ++y)
        for (int x = 128; x < 144; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // The share is how far the red channel has gone from panelHi to muted. Red runs from
            // 0x1a = 26 to 0x8a = 138, so a pixel with red 94 has a share of 68 / 112, about 0.61.
            // One step of red is about 0.009, so the limits of -0.01 and 1.01 allow a single step
            // of rounding.
            const float share = (float) (p.getRed() - Theme::panelHi.getRed()) / (float) (Theme::muted.getRed() - Theme::panelHi.getRed());
            EXPECT_GE (share, -0.01f);
            EXPECT_LE (share, 1.01f);
            most = std::max (most, share);
        }
    // The chevron is made of thin smoothed lines, so no pixel is required to reach the full muted
    // colour; red must get to at least 94.
    EXPECT_GT (most, 0.6f);
    EXPECT_EQ (image.getPixelAt (125, 12), Theme::panelHi);  // nothing left of it
}

TEST (LookSlider, LinearSliderHasTrackValueAndThumb)
{
    Look look;
    OnPage<juce::Slider> s (200, 20);

    const auto image = render (200, 20, [&] (juce::Graphics& g) {
        // The track lies from x 10 to 190 and the value stands at 100, so the part from 10 to 100
        // is filled and the thumb is centred on its end.
        look.drawLinearSlider (g, 10, 0, 180, 20, 100.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, s.control);
    });
    EXPECT_EQ (image.getPixelAt (150, 9), Theme::track);
    EXPECT_EQ (image.getPixelAt (50, 9), Theme::accent);
    EXPECT_EQ (image.getPixelAt (100, 10), juce::Colours::white);
    // Row 6 is white at the thumb but empty at x 50, so the thumb must stand taller than the
    // track.
    EXPECT_EQ (image.getPixelAt (100, 6), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (100, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, 6).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 9).getAlpha(), 0);

    setAccent (s.page, green);
    const auto vertical = render (200, 20, [&] (juce::Graphics& g) {
        // The vertical style is given the same numbers and must give the same left-to-right
        // picture, now with the page's green accent in the filled part.
        look.drawLinearSlider (g, 10, 0, 180, 20, 100.0f, 10.0f, 190.0f, juce::Slider::LinearVertical, s.control);
    });
    EXPECT_EQ (vertical.getPixelAt (50, 9), green);
    EXPECT_EQ (vertical.getPixelAt (150, 9), Theme::track);
    EXPECT_EQ (vertical.getPixelAt (100, 10), juce::Colours::white);
}

TEST (LookSlider, LinearSliderAtItsStartShowsNoValuePart)
{
    Look look;
    OnPage<juce::Slider> s (200, 20);
    const auto image = render (200, 20, [&] (juce::Graphics& g) {
        // The value's position equals the start, 10, so the filled part has no length; the thumb
        // is still drawn there.
        look.drawLinearSlider (g, 10, 0, 180, 20, 10.0f, 10.0f, 190.0f, juce::Slider::LinearHorizontal, s.control);
    });
    EXPECT_EQ (image.getPixelAt (50, 9), Theme::track);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::white);
}

namespace
{
    // A 100 x 100 knob: R = 47 about (50, 50), arcs at radius 44.5.
    struct KnobFixture
    {
        Look look;
        OnPage<juce::Slider> s { 100, 100 };

        // The range is set before the value because setValue limits the value to the range in
        // force; a value such as -3 could otherwise be changed on its way in.
        KnobFixture (double min, double max, double value)
        {
            s.control.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            s.control.setRange (min, max);
            s.control.setValue (value, juce::dontSendNotification);
        }

        // The angles and the proportion come from the slider itself, as the framework would pass
        // them. The angles run from 1.2 pi to 2.8 pi, that is from -144 to 144 degrees about
        // twelve o'clock, which leaves a gap at the bottom.
        juce::Image draw()
        {
            const auto p = s.control.getRotaryParameters();
            return render (100, 100, [&] (juce::Graphics& g) {
                look.drawRotarySlider (g, 0, 0, 100, 100, (float) s.control.valueToProportionOfLength (s.control.getValue()),
                                       p.startAngleRadians, p.endAngleRadians, s.control);
            });
        }

        // The pixel on the arcs at the given clockwise angle from twelve o'clock.
        static juce::Colour onArc (const juce::Image& image, float degrees)
        {
            const float a = juce::degreesToRadians (degrees);
            // Sine gives x and minus cosine gives y, because angles start at twelve o'clock and y
            // grows downwards. At 0 degrees the point is (50, 5.5), which lies in pixel (50, 5).
            return image.getPixelAt ((int) std::floor (50.0f + 44.5f * std::sin (a)), (int) std::floor (50.0f - 44.5f * std::cos (a)));
        }
    };
}

TEST (LookKnob, BipolarKnobArcStartsAtZero)
{
    KnobFixture knob (-1.0, 1.0, 0.5);  // angle 2.4 pi: 72 degrees right of twelve
    auto image = knob.draw();
    for (float deg : { 20.0f, 36.0f, 55.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), Theme::accent, 12) << deg;
    // 100 degrees is past the value at 72, and the negative angles are on the other side of zero,
    // so all three must show the bare track.
    for (float deg : { -36.0f, -90.0f, 100.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), Theme::track, 2) << deg;

    // A proportion of 0.25 gives 1.6 pi, which is 72 degrees left of twelve, so the arc now runs
    // leftwards from zero.
    knob.s.control.setValue (-0.5, juce::dontSendNotification);
    image = knob.draw();
    EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, -36.0f), Theme::accent, 12);
    EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, 36.0f), Theme::track, 2);
}

TEST (LookKnob, BipolarKnobAtZeroDrawsNoArc)
{
    KnobFixture knob (-1.0, 1.0, 0.0);
    const auto image = knob.draw();
    // The points 3 degrees either side of twelve would catch even a very short arc or a dot left
    // at zero.
    for (float deg : { -120.0f, -36.0f, -3.0f, 3.0f, 36.0f, 120.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), Theme::track, 2) << deg;
    EXPECT_EQ (KnobFixture::onArc (image, 180.0f).getAlpha(), 0);  // the gap at the bottom
}

TEST (LookKnob, UnipolarKnobArcStartsAtTheStartAngle)
{
    KnobFixture knob (0.0, 1.0, 0.5);  // value angle at twelve o'clock
    const auto image = knob.draw();
    // The arc runs from -144 to 0 degrees; -130 lies close to its start, so an arc that began
    // later would be noticed.
    for (float deg : { -130.0f, -90.0f, -36.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), Theme::accent, 12) << deg;
    for (float deg : { 36.0f, 90.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), Theme::track, 2) << deg;
}

TEST (LookKnob, RangeAboveOrBelowZeroStartsTheArcAtTheStartAngle)
{
    // Zero lies outside both ranges, so there is no zero to start from. Each value is halfway,
    // which puts the arc from -144 to 0 degrees, even for the negative range, whose end is the one
    // nearer to zero.
    for (auto [min, max, value] : { std::tuple { 2.0, 4.0, 3.0 }, std::tuple { -4.0, -2.0, -3.0 } })
    {
        KnobFixture knob (min, max, value);
        const auto image = knob.draw();
        SCOPED_TRACE (testing::Message() << min << ".." << max);
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, -90.0f), Theme::accent, 12);
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, 90.0f), Theme::track, 2);
        EXPECT_EQ (KnobFixture::onArc (image, 180.0f).getAlpha(), 0);
    }
}

TEST (LookKnob, ArcTakesThePageAccent)
{
    // At full value the arc reaches 144 degrees, so all three points below lie on it.
    KnobFixture knob (0.0, 1.0, 1.0);
    setAccent (knob.s.page, green);
    const auto image = knob.draw();
    for (float deg : { -90.0f, 0.0f, 90.0f })
        EXPECT_COLOUR_NEAR (KnobFixture::onArc (image, deg), green, 12) << deg;
}

TEST (LookKnob, PointerIsDimWhenDisabled)
{
    KnobFixture knob (-1.0, 1.0, 0.0);  // pointer straight up, x 49..51, y 25.6..40.6

    for (bool enabled : { true, false })
    {
        knob.s.control.setEnabled (enabled);
        const auto image = knob.draw();
        // The body's gradient runs from top to bottom, so a pixel beside the pointer in the same
        // row has the colour that lies under the pointer.
        const auto body = image.getPixelAt (40, 33);
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        EXPECT_COLOUR_NEAR (image.getPixelAt (49, 33), TestSupport::over (body, juce::Colours::white, enabled ? 0.95f : 0.4f), 2);
        EXPECT_COLOUR_NEAR (image.getPixelAt (50, 33), TestSupport::over (body, juce::Colours::white, enabled ? 0.95f : 0.4f), 2);
        // 0.2 R is 9.4, so the pointer ends at 50 - 9.4 = 40.6. Row 44 is below that and must look
        // the same at both points.
        EXPECT_EQ (image.getPixelAt (49, 44), image.getPixelAt (40, 44));  // it starts 0.2 R out
    }
}

TEST (LookKnob, BodyIsAGradientCircleInsideTheArcs)
{
    // At the lowest value the pointer aims down and to the left, clear of the points tested on the
    // upright line through the middle.
    KnobFixture knob (0.0, 1.0, 0.0);
    const auto image = knob.draw();
    const auto top = image.getPixelAt (50, 22);
    const auto bottom = image.getPixelAt (50, 78);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());
    EXPECT_EQ (top.getAlpha(), 255);
    // The gradient spans the knob's diameter of 94. The centre of row 60 lies at 60.5, which is
    // 10.5 below the middle, hence 0.5 + 10.5 / 94, about 0.61 of the way from the lighter colour
    // to bg.
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 60), Theme::panelHi.brighter (0.25f).interpolatedWith (Theme::bg, 0.5f + 10.5f / 94.0f), 2);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 18), Theme::edgeHi, 30);   // outline at 0.68 R = 32
    EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0);                 // between body and arcs
}

TEST (LookCallOut, BackgroundIsPanelHiOutlinedInEdgeHiWithoutACache)
{
    Look look;
    juce::Component parent, content;
    parent.setSize (400, 400);
    content.setSize (50, 50);
    // The box refers to content and parent, so both are declared before it and outlive it.
    juce::CallOutBox box (content, { 100, 100, 10, 10 }, &parent);

    juce::Path outline;
    // Edges at half pixels put a line one pixel wide exactly over column 10 and row 90, so those
    // pixels take the outline's full colour instead of a mix of two neighbours.
    outline.addRectangle (10.5f, 10.5f, 80.0f, 80.0f);
    juce::Image cache;
    const auto image = render (100, 100, [&] (juce::Graphics& g) { look.drawCallOutBoxBackground (box, g, outline, cache); });

    // The framework offers an image for keeping a drawn background; Look must leave it unset and
    // paint straight into the graphics context.
    EXPECT_TRUE (cache.isNull());
    EXPECT_EQ (image.getPixelAt (50, 50), Theme::panelHi);
    EXPECT_COLOUR_NEAR (image.getPixelAt (10, 50), Theme::edgeHi, 1);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 90), Theme::edgeHi, 1);
    EXPECT_EQ (image.getPixelAt (5, 50).getAlpha(), 0);  // no shadow
}

TEST (Look, AProgressBarIsFilledFromTheLeftAsFarAsItsProgress)
{
    Look look;
    // The bar keeps a reference to this variable, so it has to be declared first. It stays at 0
    // throughout, since each drawing passes its progress as an argument.
    double progress = 0.0;
    juce::ProgressBar bar (progress);
    bar.setLookAndFeel (&look);
    bar.setSize (300, 22);
    const auto drawn = [&] (double p)
    {
        return render (300, 22, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 300, 22, p, juce::String (juce::roundToInt (p * 100.0)) + "%"); });
    };

    // A quarter: the accent up to x 75 and the track after it, both clear of the centred text.
    const auto quarter = drawn (0.25);
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (40, 11), Theme::accent, 2);
    // The filled part ends at 0.25 x 300 = 75, so x 73 and x 78 enclose the boundary without
    // touching its smoothed edge.
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (73, 11), Theme::accent, 2);
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (78, 11), Theme::track, 2);
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (250, 11), Theme::track, 2);
    // Row 2 is under the outline but above the text, so the middle of the bar can be checked there
    // too.
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (150, 2), Theme::track, 2);
    EXPECT_COLOUR_NEAR (quarter.getPixelAt (150, 0), Theme::edgeHi, 2); // the outline

    // One percent is a sliver at the left end of the track, not a blob of another shape.
    const auto little = drawn (0.01);
    // One percent of 300 is 3 pixels, so x 1 is inside the filled part and x 5 already past it.
    EXPECT_COLOUR_NEAR (little.getPixelAt (1, 11), Theme::accent, 40);
    EXPECT_COLOUR_NEAR (little.getPixelAt (5, 11), Theme::track, 2);
    EXPECT_EQ (little.getPixelAt (1, 1).getAlpha(), 0); // outside the rounded end

    // The text is there, over the middle, in the theme's text colour.
    int brightest = 0;
    // Green tells the text from what lies behind it: the text has 0xe9 = 233, the track 0x28 = 40
    // and the accent 0x6c = 108, so a value above 200 can come only from the text.
    for (int y = 5; y < 17; ++y)
        for (int x = 130; x < 170; ++x)
            brightest = std::max (brightest, (int) quarter.getPixelAt (x, y).getGreen());
    EXPECT_GT (brightest, 200);

    // A long job moves by tenths of a percent.
    EXPECT_EQ (Look::percentage (0.004), "0.4%");
    // The decimal stays when it is zero, so the text keeps one form as the job moves on.
    EXPECT_EQ (Look::percentage (0.25), "25.0%");
    EXPECT_EQ (Look::percentage (1.0), "100.0%");
    // The bar lets go of look before either of them is destroyed.
    bar.setLookAndFeel (nullptr);
}
