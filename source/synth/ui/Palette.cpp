/*
 * Lists the operator definitions as tiles, each with its number, a small picture of its sound and
 * its count of uses, followed by a tile that adds one. A slow timer gathers the values the drawing
 * depends on into a key and repaints when that changes. Pressing a tile selects its definition or
 * adds a new one, and the tile index kept from that press decides what a later drag carries.
 */
#include "synth/ui/Palette.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/RepaintWhenChanged.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{
namespace
{
constexpr int maxTiles = Layout::maxDefs;

// Tiles are 50 high with gaps of 8: the first covers 34 to 84, the second starts at 92.
float tileTop (int i) { return 34.0f + 58.0f * (float) i; }
} // namespace

Palette::Palette (EditorState& s) : state (s)
{
    startTimerHz (8);
}

Palette::~Palette() = default;

void Palette::timerCallback()
{
    repaintWhenChanged (*this, lastKey, shownKey());
}

std::vector<float> Palette::shownKey() const
{
    const auto& layout = state.processor.layout;
    // Whatever paint or preview reads from the layout, the selection or the parameters has to be
    // in this key, or a change to it would not show until something else caused a repaint. Two
    // definitions give 6 + 2 * 4 = 14 values.
    std::vector<float> key { (float) getWidth(), (float) getHeight(), (float) layout.numDefs, (float) layout.usedInsts(),
                             (float) state.selection.kind, (float) state.selection.index };
    for (int j = 0; j < layout.numDefs && j < maxTiles; ++j)
        key.insert (key.end(), { (float) layout.countDef (j), state.processor.getParam (ParamId::op (j, "type")),
                                 state.processor.getParam (ParamId::op (j, "wave")), state.processor.getParam (ParamId::op (j, "c1")) });
    return key;
}

juce::Rectangle<float> Palette::tile (int i) const
{
    return { 10.0f, tileTop (i), (float) getWidth() - 20.0f, 50.0f };
}

int Palette::tileAt (juce::Point<float> p) const
{
    if (p.x < 10.0f || p.x >= (float) getWidth() - 10.0f)
        return -1;
    const int numDefs = state.processor.layout.numDefs;
    // Index numDefs stands for the add tile, hence <=. With 3 definitions, 0 to 2 are operators
    // and 3 adds one; when the palette is full the bound drops to maxTiles - 1 and there is no add
    // tile. Gaps between tiles give -1.
    for (int i = 0; i <= std::min (numDefs, maxTiles - 1); ++i)
        if (p.y >= tileTop (i) && p.y < tileTop (i) + 50.0f)
            return i;
    return -1;
}

juce::Path Palette::preview (int def, float top) const
{
    auto& processor = state.processor;
    const int type = juce::roundToInt (processor.getParam (ParamId::op (def, "type")));
    const int wave = juce::roundToInt (processor.getParam (ParamId::op (def, "wave")));
    const float W = (float) getWidth() - 20.0f;
    // One point per pixel from x = 42. A palette 200 wide has W = 180 and n = 140, ending at 182,
    // inside the tile's edge at 190. n is at least 24, so the divisions by n hold in a narrow
    // panel too.
    const int n = (int) (std::max (W - 64.0f, 0.0f) + 24.0f);

    const float* table = OpWaveBank::get().mip (wave, 0);
    constexpr int size = OpWaveBank::cycleSize;
    int box = 1;
    if (type == WaveFilter)
    {
        // A c1 of 0 gives m = 1 and a box of half a cycle, capped at 512 samples; a c1 of 1 gives
        // m = 128 and a box of 1/256 of a cycle. The wider the box, the smoother the wave looks.
        // Other types keep a box of 1, the plain table value.
        const float m = std::pow (2.0f, 7.0f * processor.getParam (ParamId::op (def, "c1")));
        box = juce::jlimit (1, 512, (int) ((float) size / (2.0f * m)));
    }

    juce::Path p;
    for (int i = 0; i <= n; ++i)
    {
        // Spreads the points over the cycle so that the last one, i = n, lands on size - 1, still
        // inside the table.
        const int s = (i * (size - 1)) / n;
        const float u = (float) i / (float) n;
        float v = 0.0f;
        // Pluck and Modal have no table to show, so a fixed sum of decaying sines stands for them.
        // The weights add up to 1, which keeps v within -1 to 1.
        if (type == Pluck)
            v = (0.75f * std::sin (30.0f * u) + 0.25f * std::sin (97.0f * u) * std::exp (-6.0f * u)) * std::exp (-3.0f * u);
        else if (type == Modal)
            v = (0.55f * std::sin (24.0f * u) + 0.3f * std::sin (66.0f * u) + 0.15f * std::sin (129.0f * u))
                * std::exp (-2.5f * u);
        else
        {
            for (int k = 0; k < box; ++k)
                v += table[(s + k) % size];
            v /= (float) box;
        }
        // Centred in the tile: a v of 1 lies at top + 13.3 and a v of -1 at top + 36.7.
        const juce::Point<float> q (42.0f + (float) i, top + 25.0f - 11.7f * v);
        if (i == 0)
            p.startNewSubPath (q);
        else
            p.lineTo (q);
    }
    return p;
}

void Palette::paint (juce::Graphics& g)
{
    const auto& layout = state.processor.layout;
    const auto b = getLocalBounds().toFloat();
    const float W = b.getWidth() - 20.0f;
    drawPanel (g, b, "Operators", 10.0f);

    for (int j = 0; j < layout.numDefs && j < maxTiles; ++j)
    {
        const float t = tileTop (j);
        g.setGradientFill (juce::ColourGradient (Theme::modBlock.brighter (0.2f), 0.0f, t, Theme::modBlock.darker (0.3f),
                                                 0.0f, t + 50.0f, false));
        g.fillRoundedRectangle (10.0f, t, W, 50.0f, 7.0f);

        const bool selected = state.selection == Selection { Selection::Kind::Def, j };
        g.setColour (selected ? Theme::text : Theme::edgeHi);
        // The half pixel offset puts a line one pixel wide on whole pixels, so it stays sharp.
        g.drawRoundedRectangle (10.5f, t + 0.5f, std::max (W - 1.0f, 0.0f), 49.0f, 7.0f, selected ? 1.6f : 1.0f);

        g.setColour (Theme::wire.withAlpha (0.55f));
        g.strokePath (preview (j, t), juce::PathStrokeType (1.3f));

        g.setColour (Theme::text);
        g.setFont (Theme::font (18.0f, true));
        g.drawText (juce::String (j + 1), juce::Rectangle<float> (16.0f, t, 30.0f, 50.0f), juce::Justification::centred, false);

        const int uses = layout.countDef (j);
        g.setColour (uses > 0 ? Theme::text.withAlpha (0.8f) : Theme::dim);
        g.setFont (Theme::font (10.0f, true));
        g.drawText (juce::String::charToString ((juce::juce_wchar) 0x00d7) + juce::String (uses),
                    juce::Rectangle<float> (16.0f, t + 4.0f, std::max (W - 12.0f, 0.0f), 42.0f),
                    juce::Justification::bottomRight, false);
    }

    // The same condition under which tileAt can return numDefs, so the add tile is drawn exactly
    // when it can be pressed.
    if (layout.numDefs < maxTiles)
    {
        const float t = tileTop (layout.numDefs);
        juce::Path outline, dashed;
        outline.addRoundedRectangle (11.0f, t + 1.0f, std::max (W - 2.0f, 0.0f), 48.0f, 7.0f);
        const float pattern[] = { 4.0f, 4.0f };
        // The dashed stroke comes back as a closed shape, so it is filled below, not stroked.
        juce::PathStrokeType (1.2f).createDashedStroke (dashed, outline, pattern, 2);
        g.setColour (Theme::dim);
        g.fillPath (dashed);
        g.setFont (Theme::font (20.0f));
        g.drawText ("+", juce::Rectangle<float> (10.0f, t, W, 50.0f), juce::Justification::centred, false);
    }

    const float footer = std::min (b.getHeight(), 24.0f);
    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.5f));
    g.drawText (juce::String (layout.usedInsts()) + " / 16 placed",
                juce::Rectangle<float> (b.getX(), b.getBottom() - footer, b.getWidth(), footer),
                juce::Justification::centred, false);
}

void Palette::mouseDown (const juce::MouseEvent& e)
{
    pressed = tileAt (e.position);
    if (pressed >= 0 && pressed == state.processor.layout.numDefs)
    {
        const int d = state.processor.addOperator();
        // The layout change is announced before the selection names the new definition. Clearing
        // pressed afterwards keeps the same press from dragging the tile just added.
        state.processor.layoutChanged();
        state.select ({ Selection::Kind::Def, d });
        pressed = -1;
    }
    else if (pressed >= 0)
        state.select ({ Selection::Kind::Def, pressed });
}

void Palette::mouseDrag (const juce::MouseEvent& e)
{
    // Movement under 4 pixels counts as a shaky click. pressed is -1 after a press between tiles
    // or on the add tile, so neither starts a drag.
    if (pressed < 0 || e.position.getDistanceFrom (e.mouseDownPosition) < 4.0f)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // Drag events keep arriving while the button is held, so a drag already under way must not be
    // started again.
    if (container == nullptr || container->isDragAndDropActive())
        return;

    // Cleared to transparent, so the corners outside the rounded block do not show.
    juce::Image image (juce::Image::ARGB, 68, 42, true);
    {
        // The inner scope ends the drawing context before the image is handed on.
        juce::Graphics g (image);
        g.setColour (Theme::modBlock.withAlpha (0.9f));
        g.fillRoundedRectangle (0.0f, 0.0f, 68.0f, 42.0f, 6.0f);
        g.setColour (Theme::text);
        g.setFont (Theme::font (16.0f, true));
        g.drawText (juce::String (pressed + 1), image.getBounds(), juce::Justification::centred, false);
    }
    // The text carries the index from 0 while the tile shows it from 1: dragging tile 3 sends
    // "def:2". Whatever takes the drop has to read this form. The final true lets the drag leave
    // this window for other JUCE windows.
    container->startDragging ("def:" + juce::String (pressed), this, juce::ScaledImage (image, 1.0), true);
}

} // namespace Orb::UI
