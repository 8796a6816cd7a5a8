/*
 * Draws the framework's standard widgets in the Theme colours. The constructor fills in the colour
 * table, while most of the painters below read Theme directly, so a change to the look may be
 * needed in both places. Highlights come from accentOf, which lets a parent component recolour
 * everything inside it. The painters keep no state of their own: each works from the bounds, flags
 * and widget it is handed. Sizes are clamped at zero in many places, because a widget can be
 * painted while it is smaller than its margins.
 */
#include "synth/ui/Look.h"

#include "synth/ui/Theme.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cmath>

namespace Orb::UI
{

namespace
{
    juce::PathStrokeType roundStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }

    // A one-pixel outline is centred on its path, so the path is moved in by half a pixel to cover
    // whole pixels. A box of 100 by 24 becomes 99 by 23 at (0.5, 0.5), and its left edge fills x
    // from 0 to 1.
    juce::Rectangle<float> insetHalf (juce::Rectangle<float> b)
    {
        return { b.getX() + 0.5f, b.getY() + 0.5f, juce::jmax (b.getWidth() - 1.0f, 0.0f), juce::jmax (b.getHeight() - 1.0f, 0.0f) };
    }
}

// These entries serve code that asks for a colour by its id, such as the framework's own drawing,
// drawAlertBox and drawProgressBar. The button, combo box and slider painters below do not look at
// them, so changing buttonColourId here leaves the button fill as it is.
Look::Look()
{
    setColour (juce::ResizableWindow::backgroundColourId, Theme::bg);
    setColour (juce::Label::textColourId, Theme::text);
    setColour (juce::ComboBox::textColourId, Theme::text);
    setColour (juce::ComboBox::arrowColourId, Theme::muted);
    setColour (juce::PopupMenu::backgroundColourId, Theme::panelHi);
    setColour (juce::PopupMenu::textColourId, Theme::text);
    setColour (juce::PopupMenu::headerTextColourId, Theme::muted);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Theme::accent.withAlpha (0.35f));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TextButton::textColourOffId, Theme::text);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::TextButton::buttonColourId, Theme::panelHi);
    setColour (juce::TextButton::buttonOnColourId, Theme::accent);
    setColour (juce::ToggleButton::textColourId, Theme::text);
    setColour (juce::Slider::textBoxTextColourId, Theme::text);
    setColour (juce::TooltipWindow::backgroundColourId, Theme::panelHi);
    setColour (juce::TooltipWindow::textColourId, Theme::text);
    setColour (juce::TooltipWindow::outlineColourId, Theme::edgeHi);
    setColour (juce::TextEditor::backgroundColourId, Theme::bg);
    setColour (juce::TextEditor::textColourId, Theme::text);
    setColour (juce::TextEditor::outlineColourId, Theme::edge);
    setColour (juce::TextEditor::focusedOutlineColourId, Theme::accent);
    setColour (juce::AlertWindow::backgroundColourId, Theme::panelHi);
    setColour (juce::AlertWindow::textColourId, Theme::text);
    setColour (juce::AlertWindow::outlineColourId, Theme::edgeHi);
    setColour (juce::ColourSelector::backgroundColourId, Theme::panelHi);
    setColour (juce::ProgressBar::backgroundColourId, Theme::track);
    setColour (juce::ProgressBar::foregroundColourId, Theme::accent);
    setColour (juce::ListBox::backgroundColourId, Theme::bg);
    setColour (juce::ListBox::outlineColourId, Theme::edge);
    setColour (juce::ListBox::textColourId, Theme::text);
}

Look::~Look() = default;

// Searches from the component itself upwards, so the nearest "accent" property wins and one set on
// a page reaches all its children that have none nearer. The property holds the colour as text in
// the form Colour::fromString reads. A component without a parent or property gets the Theme
// accent.
juce::Colour Look::accentOf (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (auto* v = p->getProperties().getVarPointer ("accent"))
            return juce::Colour::fromString (v->toString());

    return Theme::accent;
}

// The background colour passed in is ignored in favour of the Theme and the accent.
void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                 bool highlighted, bool down)
{
    const auto r = insetHalf (button.getLocalBounds().toFloat());
    const bool on = button.getToggleState();
    const auto accent = accentOf (button);

    juce::Colour fill = Theme::panelHi;
    // The order sets the priority: a button that is on keeps the accent fill even while it is
    // pressed or hovered over.
    if (on)               fill = accent.withAlpha (0.9f);
    else if (down)        fill = Theme::panelHi.brighter (0.15f);
    else if (highlighted) fill = Theme::panelHi.brighter (0.07f);

    g.setColour (fill);
    g.fillRoundedRectangle (r, 6.0f);

    juce::Colour outline = Theme::edgeHi;
    if (on)               outline = accent.brighter (0.3f);
    else if (highlighted) outline = Theme::edgeHi.brighter (0.2f);

    g.setColour (outline);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);
}

juce::Font Look::getTextButtonFont (juce::TextButton&, int)
{
    return Theme::font (12.5f, true);
}

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // The on state is tested first, so a disabled button that is on still has white text.
    const auto colour = button.getToggleState() ? juce::Colours::white
                      : button.isEnabled()      ? Theme::text
                                                : Theme::dim;
    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));

    const auto b = button.getLocalBounds();
    // Leaves 4 pixels free on each side; text that is too long ends in an ellipsis.
    g.drawText (button.getButtonText(), b.getX() + 4, b.getY(), juce::jmax (b.getWidth() - 8, 0), b.getHeight(),
                juce::Justification::centred, true);
}

void Look::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool)
{
    const auto b = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();
    const auto accent = accentOf (button);

    // The pill has a fixed size and is centred vertically. It ends 28 pixels from the left, and
    // the text starts at 34.
    const juce::Rectangle<float> pill (b.getX() + 2.0f, b.getY() + b.getHeight() / 2.0f - 7.0f, 26.0f, 14.0f);

    g.setColour (on ? accent.withAlpha (0.85f) : Theme::track);
    g.fillRoundedRectangle (pill, 7.0f);

    if (on)
    {
        g.setColour (accent.withAlpha (0.25f));
        // The ring lies 2 pixels outside the pill, so its corner radius grows from 7 to 9 to stay
        // parallel.
        g.drawRoundedRectangle (pill.expanded (2.0f), 9.0f, 2.0f);
    }

    // Both positions leave 2 pixels between the 10-pixel knob and the pill's end: 7 - 5 on the
    // left, 26 - 19 - 5 on the right.
    const float knobX = pill.getX() + (on ? 19.0f : 7.0f);
    g.setColour (juce::Colours::white.withAlpha (on ? 1.0f : 0.6f));
    g.fillEllipse (juce::Rectangle<float> (10.0f, 10.0f).withCentre ({ knobX, pill.getCentreY() }));

    g.setColour (highlighted ? Theme::text : Theme::text.withAlpha (0.85f));
    g.setFont (Theme::font (12.5f, false));
    g.drawText (button.getButtonText(),
                juce::Rectangle<float> (b.getX() + 34.0f, b.getY(), juce::jmax (b.getWidth() - 34.0f, 0.0f), b.getHeight()),
                juce::Justification::centredLeft, true);
}

void Look::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Theme::panelHi);
    g.setColour (Theme::edgeHi);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font Look::getPopupMenuFont()
{
    return Theme::font (13.0f, false);
}

void Look::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax ((float) width - 1.0f, 0.0f), juce::jmax ((float) height - 1.0f, 0.0f));

    // Passing true counts child components too, so the box stays lit while the mouse is over the
    // label that covers most of it.
    g.setColour (box.isMouseOver (true) ? Theme::panelHi.brighter (0.08f) : Theme::panelHi);
    g.fillRoundedRectangle (r, 6.0f);

    g.setColour (box.hasKeyboardFocus (true) ? accentOf (box) : Theme::edgeHi);
    g.drawRoundedRectangle (r, 6.0f, 1.0f);

    const float w = (float) width, cy = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (w - 18.0f, cy - 2.0f);
    chevron.lineTo (w - 14.0f, cy + 2.0f);
    chevron.lineTo (w - 10.0f, cy - 2.0f);
    g.setColour (Theme::muted);
    g.strokePath (chevron, roundStroke (1.5f));
}

juce::Font Look::getComboBoxFont (juce::ComboBox&)
{
    return Theme::font (12.5f, false);
}

void Look::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label ends at width - 18, just where the chevron in drawComboBox begins. In a box 100
    // wide the text has 8 to 82 and the chevron 82 to 90, so the two methods must change together.
    label.setBounds (8, 0, box.getWidth() - 26, box.getHeight());
    label.setFont (getComboBoxFont (box));
}

juce::Font Look::getLabelFont (juce::Label&)
{
    return Theme::font (12.5f, false);
}

void Look::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                             float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x;
    // Centres the 4-pixel track vertically; the thumb below uses ty + 2, the track's middle line.
    const float ty = (float) y + (float) height / 2.0f - 2.0f;

    g.setColour (Theme::track);
    g.fillRoundedRectangle (fx, ty, (float) width, 4.0f, 2.0f);

    g.setColour (accentOf (slider));
    // sliderPos is a pixel position, not a proportion. One left of the track gives a width of
    // zero, not a negative one.
    g.fillRoundedRectangle (juce::jmin (sliderPos, fx), ty, juce::jmax (sliderPos - fx, 0.0f), 4.0f, 2.0f);

    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre ({ sliderPos, ty + 2.0f }));
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                             float position, float start, float end, juce::Slider& slider)
{
    // The dial is fitted to the shorter side. A 60 by 60 face is reduced to 54, so R is 27, the
    // body radius about 18.4 and the arc radius 24.5.
    const auto bounds = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (3.0f);
    const float R = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const float cx = bounds.getCentreX(), cy = bounds.getCentreY();

    // A range that spans zero grows its arc from the zero position, any other from the start. For
    // -1 to 1 without skew, and angles of 1.25 pi to 2.75 pi, zero lies at 2 pi, straight up. The
    // slider does the conversion, so a skewed range also gets the right angle.
    float zeroAngle = start;
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        zeroAngle = start + (float) slider.valueToProportionOfLength (0.0) * (end - start);
    const float valueAngle = start + position * (end - start);

    const float bodyR = 0.68f * R;
    g.setGradientFill (juce::ColourGradient (Theme::panelHi.brighter (0.25f), cx, cy - R, Theme::bg, cx, cy + R, false));
    g.fillEllipse (cx - bodyR, cy - bodyR, 2.0f * bodyR, 2.0f * bodyR);
    g.setColour (Theme::edgeHi);
    g.drawEllipse (cx - bodyR, cy - bodyR, 2.0f * bodyR, 2.0f * bodyR, 1.0f);

    const float arcR = R - 2.5f;
    juce::Path trackArc;
    trackArc.addCentredArc (cx, cy, arcR, arcR, 0.0f, start, end, true);
    g.setColour (Theme::track);
    g.strokePath (trackArc, roundStroke (3.0f));

    // At or very near zero there is no arc to show, and the bare track remains.
    if (std::abs (valueAngle - zeroAngle) > 0.01f)
    {
        juce::Path valueArc;
        // Sorting the two angles lets one call serve values on either side of zero. In the range
        // above, -0.5 draws from 1.625 pi to 2 pi.
        valueArc.addCentredArc (cx, cy, arcR, arcR, 0.0f,
                                juce::jmin (valueAngle, zeroAngle), juce::jmax (valueAngle, zeroAngle), true);
        drawGlow (g, valueArc, accentOf (slider), 3.0f, 2);
    }

    // Angles run clockwise from twelve o'clock, so x follows the sine and y the negative cosine.
    // The pointer reaches from 0.2 R to 0.52 R and so stays within the body's 0.68 R.
    const float s = std::sin (valueAngle), c = std::cos (valueAngle);
    g.setColour (juce::Colours::white.withAlpha (slider.isEnabled() ? 0.95f : 0.4f));
    g.drawLine (cx + 0.2f * R * s, cy - 0.2f * R * c, cx + 0.52f * R * s, cy - 0.52f * R * c, 2.0f);
}

// The image offered for caching is not used; the shape is filled and outlined afresh on each call.
void Look::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path, juce::Image&)
{
    g.setColour (Theme::panelHi);
    g.fillPath (path);
    g.setColour (Theme::edgeHi);
    g.strokePath (path, juce::PathStrokeType (1.0f));
}

void Look::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                         juce::TextLayout& textLayout)
{
    const auto bounds = alert.getLocalBounds();
    const auto box = insetHalf (bounds.toFloat());
    // Looked up through the window, so a colour set on one alert overrides the table filled in the
    // constructor.
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (box, 8.0f, 1.0f);

    // The window keeps 80 pixels on the left for an icon; the text starts after them, at y 30.
    const int iconColumn = 80;
    const auto type = alert.getAlertType();
    int textLeft = bounds.getX();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon shrinks in a low window: a height of 200 gives the full 44, 110 gives 30, and
        // 80 or less gives nothing.
        const float size = juce::jlimit (0.0f, 44.0f, (float) (bounds.getHeight() - getAlertWindowButtonHeight() - 48));
        // The offset keeps the centre at x = 40, the middle of the icon column, whatever the size:
        // at 30 the icon starts at 25.
        const juce::Rectangle<float> icon (18.0f + (44.0f - size) / 2.0f, 26.0f, size, size);
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;

        juce::Path shape;
        if (warning)
            shape.addTriangle (icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(), icon.getBottom());
        else
            shape.addEllipse (icon);
        g.setColour (warning ? Theme::danger.withAlpha (0.85f) : accentOf (alert).withAlpha (0.85f));
        // Only the triangle has corners to round; the ellipse is filled as it is.
        g.fillPath (warning ? shape.createPathWithRoundedCorners (4.0f) : shape);

        g.setColour (Theme::text);
        g.setFont (Theme::font (size * 0.6f, true));
        const auto glyph = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        // The exclamation mark is moved down into the wider part of the triangle.
        g.drawText (glyph, icon.withTrimmedTop (warning ? size * 0.25f : 0.0f), juce::Justification::centred, false);
        textLeft += iconColumn;
    }

    textLayout.draw (g, juce::Rectangle<int> (textLeft, 30, bounds.getWidth(),
                                              bounds.getHeight() - getAlertWindowButtonHeight() - 20).toFloat());
}

// drawAlertBox subtracts this height when it sizes the icon and the text area, so a change here
// moves both.
int Look::getAlertWindowButtonHeight()
{
    return 32;
}

juce::Font Look::getAlertWindowTitleFont()
{
    return Theme::font (16.0f, true);
}

juce::Font Look::getAlertWindowMessageFont()
{
    return Theme::font (13.5f, false);
}

juce::Font Look::getAlertWindowFont()
{
    return Theme::font (13.0f, false);
}

// Keeps one decimal place: 0.1234 gives "12.3%" and 0.5 gives "50.0%".
juce::String Look::percentage (double progress)
{
    return juce::String (progress * 100.0, 1) + "%";
}

void Look::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int width, int height, double progress,
                            const juce::String& textToShow)
{
    // The spinning bar of an unknown progress, and the round one, stay the framework's.
    if (width == height || progress < 0.0 || progress > 1.0)
    {
        // Returning here leaves only progress values from 0 to 1 for the code below, so the fill
        // is never wider than the bar.
        LookAndFeel_V4::drawProgressBar (g, bar, width, height, progress, textToShow);
        return;
    }

    const auto r = juce::Rectangle<float> ((float) width, (float) height);
    const float corner = (float) height / 2.0f;
    juce::Path track;
    track.addRoundedRectangle (r, corner);

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.fillPath (track);
    {
        // The filled part is cut from the track's shape, so however little it is it stays a bar.
        juce::Graphics::ScopedSaveState state (g);
        // Clipping needs its own saved state, or the outline and text drawn afterwards would be
        // confined to the track as well.
        g.reduceClipRegion (track);
        g.setColour (bar.findColour (juce::ProgressBar::foregroundColourId));
        g.fillRect (r.withWidth (r.getWidth() * (float) progress));
    }
    g.setColour (Theme::edgeHi);
    // The outline lies half a pixel inside the track, so its radius is smaller by the same amount.
    g.drawRoundedRectangle (insetHalf (r), corner - 0.5f, 1.0f);

    // The framework's own text is the rounded percentage; anything else is shown as it is.
    const bool percent = textToShow == juce::String (juce::roundToInt (progress * 100.0)) + "%";
    g.setColour (Theme::text);
    // The text shrinks with bars lower than about 21 pixels: a height of 10 gives a font size of
    // 6.
    g.setFont (Theme::font (juce::jmin (12.5f, (float) height * 0.6f), true));
    g.drawText (percent ? percentage (progress) : textToShow, r, juce::Justification::centred, false);
}

} // namespace Orb::UI
