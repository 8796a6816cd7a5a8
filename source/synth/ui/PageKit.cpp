/*
 * Provides the building blocks of inspector pages: a holder that owns its controls, a page with a
 * coloured header, and a page with tabs. A tabbed page destroys and rebuilds its content holder on
 * each show, calling the subclass's fill to populate it, while the header and tab strip stay. The
 * worn path's colour is published as a component property and, if asked for, shown as the header's
 * dot.
 */
#include "synth/ui/PageKit.h"

#include "synth/PluginProcessor.h"
#include "synth/ui/Choice.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

int widthForItems (const Choice& choice)
{
    const auto font = Theme::font (12.5f, false);
    float widest = 0.0f;
    for (int i = 0; i < choice.box.getNumItems(); ++i)
        widest = juce::jmax (widest, font.getStringWidthFloat (choice.box.getItemText (i)));

    // The text's inset and the label's border on the left, the chevron's room on the right.
    return (int) std::ceil (widest) + 8 + 10 + 26 + 2;
}

Holder::~Holder()
{
    // Left to itself the vector would not promise an order of destruction; clear destroys the
    // newest control first, so a control may refer to one made before it.
    clear();
}

void Holder::clear()
{
    headings.clear();
    while (! children.empty())
        children.pop_back();
}

void Holder::addHeading (juce::Rectangle<int> r, const juce::String& text)
{
    headings.emplace_back (r, text);
}

juce::Label& Holder::makeNote (const juce::String& text, juce::Rectangle<int> r, float size,
                               juce::Justification justification)
{
    auto& label = make<juce::Label>();
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, Theme::muted);
    label.setFont (Theme::font (size, false));
    label.setJustificationType (justification);
    // Long texts wrap onto further lines rather than being squeezed.
    label.setMinimumHorizontalScale (1.0f);
    label.setBounds (r);
    return label;
}

void Holder::paint (juce::Graphics& g)
{
    const auto font = Theme::font (10.5f, true);
    g.setFont (font);

    for (const auto& [r, text] : headings)
    {
        const auto upper = text.toUpperCase();
        g.setColour (Theme::muted);
        g.drawText (upper, r, juce::Justification::centredLeft, true);

        const int w = (int) font.getStringWidthFloat (upper);
        const int y = r.getY() + r.getHeight() / 2;
        // The rule fills what the text leaves, after a gap of 8. For a heading at 16, 200 wide,
        // text of 60 gives a line from 84 to 216, and text of 195 gives none.
        if (r.getX() + w + 8 < r.getRight())
        {
            g.setColour (Theme::edge);
            g.drawHorizontalLine (y, (float) (r.getX() + w + 8), (float) r.getRight());
        }
    }
}

//==============================================================================
Page::Page (EditorState& s) : state (s), processor (s.processor) {}

Page::~Page() = default;

void Page::wear (int path, bool withDot)
{
    wornPath = path;
    wornDot = withDot;
    restyle();
}

void Page::restyle()
{
    // A page that has worn no path holds -1 and is left as it is, so restyle may be called before
    // wear.
    if (wornPath < 0 || wornPath >= Layout::numOuts)
        return;

    const auto colour = processor.layout.colour[(size_t) wornPath];
    getProperties().set ("accent", colour.toString());
    dot = wornDot ? colour : juce::Colour();
    repaint();
}

void Page::later (std::function<void()> action)
{
    // Posting lets the button's callback return before action runs. The safe pointer guards the
    // page alone; whatever else action captures must still be alive by then.
    juce::MessageManager::callAsync ([page = juce::Component::SafePointer<Page> (this), action = std::move (action)]
    {
        if (page != nullptr)
            action();
    });
}

void Page::paint (juce::Graphics& g)
{
    int x = 16;

    if (! dot.isTransparent())
    {
        g.setColour (dot.withAlpha (0.3f));
        g.fillEllipse (14.0f, 15.0f, 18.0f, 18.0f);
        g.setColour (dot);
        g.fillEllipse (18.0f, 19.0f, 10.0f, 10.0f);
        x = 38;
    }

    const int width = juce::jmax (0, textRight - x);

    g.setColour (Theme::text);
    g.setFont (Theme::font (17.0f, true));
    g.drawText (title, x, 12, width, 24, juce::Justification::centredLeft, true);

    // A subtitle too long for its line wraps onto a second one inside the header.
    g.setColour (Theme::muted);
    g.setFont (Theme::font (11.5f, false));
    g.drawFittedText (subtitle, x, 36, width, 26, juce::Justification::topLeft, 2, 1.0f);

    // This override replaces the holder's paint, so the section headings need the explicit call.
    Holder::paint (g);
}

//==============================================================================
TabbedPage::TabbedPage (EditorState& s, const juce::StringArray& tabLabels, int& remembered, int top)
    : Page (s), tabs (tabLabels, remembered), rememberedTab (remembered), tabsTop (top)
{
    tabs.setBounds (16, tabsTop, 464, 30);
    addAndMakeVisible (tabs);
    // The strip lies outside content, so its callback can rebuild content without destroying the
    // strip that is calling.
    tabs.onChange = [this] (int tab) { choose (tab); };
}

TabbedPage::~TabbedPage()
{
    content = nullptr;
}

void TabbedPage::choose (int tab)
{
    rememberedTab = tab;
    show (tab);
}

void TabbedPage::show (int tab)
{
    // Emptied first, so the old controls are gone before the new ones are built; the assignment
    // below alone would build the new holder first.
    content = nullptr;
    content = std::make_unique<Holder>();
    // Sized before fill, which can therefore lay out by the content's size.
    content->setBounds (0, tabsTop + 38, getWidth(), juce::jmax (0, getHeight() - tabsTop - 38));
    fill (*content, tab);
    addAndMakeVisible (*content);
    tabs.selected = tab;
    tabs.repaint();
}

void TabbedPage::resized()
{
    // The first build waits until here because fill is pure virtual and cannot be called from the
    // base constructor. Later resizes keep the content as built.
    if (content == nullptr)
        show (rememberedTab);
}

} // namespace Orb::UI
