/*
 * Draws one DX7 voice: an algorithm diagram at the top left, summary lines beside it, then the
 * operator table and the conversion notes below. paint hands the entry to paintVoice, which passes
 * the area still free by reference from the table on to the notes. Rows are taken through nextRow,
 * which empties an area at the first row that does not fit, so whatever follows in that area draws
 * nothing. arrange places the operators on an abstract grid, operatorCentres turns the grid into
 * pixels, and drawDiagram uses both. The text helpers work from their arguments alone.
 */
#include "app/VoiceView.h"

#include "app/Entry.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{
namespace Theme = Orb::UI::Theme;

constexpr float diagramWidth = 190.0f, diagramHeight = 150.0f;
constexpr float boxSize = 22.0f, half = boxSize / 2.0f;

struct Column
{
    float offset, width;
    const char* header;
};

// Each offset is the sum of the widths before it, so a changed width moves every later offset.
// After "Op" the order must match the texts array in drawTable, which is paired with these columns
// by index.
constexpr std::array<Column, 7> columns { {
    { 0.0f, 30.0f, "Op" },
    { 30.0f, 80.0f, "Frequency" },
    { 110.0f, 50.0f, "Level" },
    { 160.0f, 40.0f, "Det" },
    { 200.0f, 40.0f, "Vel" },
    { 240.0f, 60.0f, "AMS" },
    { 300.0f, 300.0f, "Envelope rates / levels" },
} };

juce::Rectangle<float> cell (const Column& c, juce::Rectangle<float> row)
{
    return { row.getX() + c.offset, row.getY(), c.width, row.getHeight() };
}

// Pads a one-digit number with a leading space, so that numbers line up in the table's monospaced
// font.
juce::String twoWide (int n) { return juce::String (n).paddedLeft (' ', 2); }

constexpr float summaryRow = 21.0f, headerRow = 18.0f, operatorRow = 19.0f, noteRow = 18.0f;

// The next row of the area, whole; when it does not fit, nothing is left for it or any later row.
std::optional<juce::Rectangle<float>> nextRow (juce::Rectangle<float>& area, float height)
{
    // A row exactly as high as the area still fits. Zeroing the height also stops a later, lower
    // row from slipping in after a taller one was refused.
    if (area.getHeight() < height)
    {
        area.setHeight (0.0f);
        return std::nullopt;
    }
    return area.removeFromTop (height);
}

// The top-left band of the view that holds the algorithm diagram.
juce::Rectangle<float> diagramArea (juce::Rectangle<float> r)
{
    return { r.getX(), r.getY(), std::min (r.getWidth(), diagramWidth), std::min (r.getHeight(), diagramHeight) };
}

void drawDiagram (juce::Graphics& g, const DX::Voice& voice, juce::Rectangle<float> r)
{
    const auto& alg = DX::algorithm (voice.algorithm);
    const auto box = diagramArea (r).reduced (4.0f);

    g.setColour (Theme::bg.withAlpha (0.5f));
    g.fillRoundedRectangle (box, 6.0f);

    const auto depth = VoiceView::arrange (alg).depth;
    const auto at = VoiceView::operatorCentres (alg, r);
    // Operators are numbered from 1 but stored from 0, here as in the depth and ops lookups below.
    auto centre = [&at] (int op) { return at[(size_t) (op - 1)]; };

    g.setColour (Theme::wire.withAlpha (0.8f));
    // Each pair is modulator, then target. The line runs from the bottom edge of the modulator's
    // box to the top edge of the target's, since modulators stand higher.
    for (const auto& [m, t] : alg.mods)
        g.drawLine (centre (m).x, centre (m).y + half, centre (t).x, centre (t).y - half, 1.4f);

    const auto from = centre (alg.feedback.first), to = centre (alg.feedback.second);
    // The feedback path leaves the source box on its right, climbs 6 pixels clear of the further
    // box (17 less the half box of 11) and comes down on the target's top edge. When source and
    // target are the same operator it loops round that one box.
    const float right = std::max (from.x, to.x) + 17.0f;
    juce::Path loop;
    loop.startNewSubPath (from.x + half, from.y);
    loop.lineTo (right, from.y);
    loop.lineTo (right, to.y - 17.0f);
    loop.lineTo (to.x, to.y - 17.0f);
    loop.lineTo (to.x, to.y - half);
    g.setColour ((voice.feedback > 0 ? Theme::accent : Theme::dim).withAlpha (0.9f));
    g.strokePath (loop, juce::PathStrokeType (1.3f));

    g.setFont (Theme::font (12.0f, true));
    for (int op = 1; op <= 6; ++op)
    {
        const auto c = centre (op);
        const juce::Rectangle<float> opBox (c.x - half, c.y - half, boxSize, boxSize);
        // Depth 0 means the operator modulates nothing, so the fill tells carriers from
        // modulators. The digit is dimmed separately when the output level is 0, so a silent
        // operator keeps its place in the diagram.
        g.setColour (depth[(size_t) (op - 1)] > 0 ? Theme::modBlock : Theme::accent.withAlpha (0.85f));
        g.fillRoundedRectangle (opBox, 4.0f);
        g.setColour (voice.ops[(size_t) (op - 1)].outputLevel > 0 ? Theme::text : Theme::dim);
        g.drawText (juce::String (op), opBox, juce::Justification::centred, false);
    }

    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.5f, false));
    g.drawText ("ALG " + juce::String (voice.algorithm), box.reduced (6.0f, 3.0f),
                juce::Justification::topLeft, true);
}

// Takes its rows off the caller's area, so the notes start where the table ended. If it stops
// early the area has no height left, and drawNotes then draws nothing either.
void drawTable (juce::Graphics& g, const DX::Voice& voice, juce::Rectangle<float>& area)
{
    const auto& carriers = DX::algorithm (voice.algorithm).carriers;

    const auto header = nextRow (area, headerRow);
    if (! header)
        return;
    g.setColour (Theme::dim);
    g.setFont (Theme::font (11.0f, true));
    for (const auto& c : columns)
        g.drawText (c.header, cell (c, *header), juce::Justification::centredLeft, true);

    g.setFont (Theme::mono (11.5f));
    for (int op = 1; op <= 6; ++op)
    {
        const auto next = nextRow (area, operatorRow);
        if (! next)
            return;
        const auto row = *next;
        const auto& o = voice.ops[(size_t) (op - 1)];
        const bool carrier = std::find (carriers.begin(), carriers.end(), op) != carriers.end();

        g.setColour (carrier ? Theme::accent : Theme::wire);
        g.drawText (juce::String (op), cell (columns[0], row), juce::Justification::centredLeft, true);

        // Detune is held as 0 to 14 with 7 as the centre, so 0 shows as -7 and 14 as 7. These six
        // texts fill columns 1 to 6; column 0, the operator number, is drawn above in its own
        // colour.
        const juce::String texts[] = { VoiceView::frequencyText (o), juce::String (o.outputLevel),
                                       juce::String (o.detune - 7), juce::String (o.velSens),
                                       juce::String (o.ampModSens), VoiceView::envelopeText (o) };
        g.setColour (o.outputLevel > 0 ? Theme::text : Theme::dim);
        for (size_t k = 0; k < 6; ++k)
            g.drawText (texts[k], cell (columns[k + 1], row), juce::Justification::centredLeft, true);
    }
}

void drawNotes (juce::Graphics& g, const juce::StringArray& notes, juce::Rectangle<float>& area)
{
    // A heading with nothing under it would read as if nothing were left out.
    if (area.getHeight() < headerRow + noteRow)
        return;

    // The check above guarantees room for the heading and one row, which is why the results of
    // nextRow can be used below without testing them.
    g.setColour (Theme::muted);
    g.setFont (Theme::font (12.0f, true));
    g.drawText ("In Orbalin_X", *nextRow (area, headerRow), juce::Justification::centredLeft, true);

    g.setFont (Theme::font (12.0f, false));
    if (notes.isEmpty())
    {
        g.setColour (Theme::text);
        g.drawText ("Converts closely", *nextRow (area, noteRow), juce::Justification::centredLeft, true);
        return;
    }

    // The row count is rounded down, and noteLines returns no more lines than that, so each line
    // finds its row. With 70 pixels on entry the heading leaves 52, which gives 2 rows: five notes
    // then show as one note and "and 4 more".
    const auto lines = VoiceView::noteLines (notes, (int) (area.getHeight() / noteRow));
    for (int i = 0; i < lines.size(); ++i)
    {
        // A single row holds a note, never the count of the rest.
        const bool overflow = lines.size() < notes.size() && lines.size() > 1 && i == lines.size() - 1;
        g.setColour (overflow ? Theme::muted : Theme::text);
        g.drawFittedText (lines[i], nextRow (area, noteRow)->toNearestInt(), juce::Justification::centredLeft, 1);
    }
}
} // namespace

//==============================================================================
void VoiceView::paint (juce::Graphics& g)
{
    if (entry == nullptr)
    {
        g.setColour (Theme::dim);
        g.setFont (Theme::font (13.0f, false));
        g.drawText ("Choose a voice to see it, then play the keyboard to hear it", getLocalBounds().toFloat(),
                    juce::Justification::centred, true);
        return;
    }

    paintVoice (g, entry->voice, entry->report, entry->bank, entry->number, entry->copyOf);
}

void VoiceView::paintVoice (juce::Graphics& g, const DX::Voice& voice, const DX::Report& report,
                            const juce::String& bank, int number, const juce::String& copyOf)
{
    const auto r = getLocalBounds().toFloat();
    const auto diagram = diagramArea (r);
    // Both shrink with a small view. At full size the summary has 150 - 6 = 144 pixels of height,
    // enough for its six rows of 21.
    const float dw = diagram.getWidth(), dh = diagram.getHeight();

    drawDiagram (g, voice, r);

    // A view no wider than the diagram leaves the summary no width rather than a negative one.
    auto lines = juce::Rectangle<float> (r.getX() + dw + std::min (r.getWidth() - dw, 12.0f), r.getY() + 6.0f,
                                         std::max (r.getWidth() - dw - 12.0f, 0.0f), std::max (dh - 6.0f, 0.0f));
    g.setFont (Theme::font (12.5f, false));
    const auto text = summary (voice, report, bank, number);
    for (int i = 0; i < text.size(); ++i)
    {
        g.setColour (i == 0 ? Theme::text : Theme::muted);
        const auto row = nextRow (lines, summaryRow);
        if (! row)
            break;
        g.drawText (text[i], *row, juce::Justification::centredLeft, true);
    }

    // The table starts below the diagram band, not below the last summary line, so its position
    // does not depend on how many summary rows fitted.
    auto below = r.withTrimmedTop (dh);
    below.removeFromTop (8.0f);
    drawTable (g, voice, below);
    below.removeFromTop (10.0f);
    drawNotes (g, notes (report, copyOf), below);
}

//==============================================================================
VoiceView::Arrangement VoiceView::arrange (const DX::Algorithm& algorithm)
{
    Arrangement a;
    auto valid = [] (int op) { return op >= 1 && op <= 6; };
    auto depth = [&a] (int op) -> int& { return a.depth[(size_t) (op - 1)]; };
    auto slot = [&a] (int op) -> float& { return a.slot[(size_t) (op - 1)]; };

    // Each pass lifts a modulator above its targets as known so far, so depths settle whatever the
    // order of the pairs. With 6>5, 5>4, 4>3 in that order, operator 6 gets depth 1, then 2, then
    // 3. A chain of six operators has five links, so six passes are enough, and the fixed count
    // ends the loop even if the pairs form a circle.
    for (int pass = 0; pass < 6; ++pass)
        for (const auto& [m, t] : algorithm.mods)
            if (valid (m) && valid (t))
                depth (m) = std::max (depth (m), depth (t) + 1);

    a.maxDepth = *std::max_element (a.depth.begin(), a.depth.end());

    // Carriers take whole slots from the left in operator order. The rows above are placed
    // relative to them, so this has to come first.
    float next = 0.0f;
    for (int op = 1; op <= 6; ++op)
        if (depth (op) == 0)
            slot (op) = next++;

    // Rows are placed from the bottom up, because an operator's key is the average slot of its
    // targets, which must already be placed. One that modulates slots 0, 1 and 2 gets key 1 and
    // stands above the middle one.
    for (int row = 1; row <= a.maxDepth; ++row)
    {
        std::vector<std::pair<float, int>> keyed; // (key, operator); sorting breaks ties by operator
        for (int op = 1; op <= 6; ++op)
        {
            if (depth (op) != row)
                continue;
            float sum = 0.0f;
            int count = 0;
            for (const auto& [m, t] : algorithm.mods)
                if (m == op && valid (t) && depth (t) < row)
                {
                    sum += slot (t);
                    ++count;
                }
            keyed.emplace_back (count > 0 ? sum / (float) count : 0.0f, op);
        }
        std::sort (keyed.begin(), keyed.end());

        // Starts far to the left so that the first operator gets its key unchanged. Later ones
        // keep at least one slot of distance: keys 0, 0 and 0.5 become slots 0, 1 and 2, so boxes
        // in a row never share a place.
        float prev = -100.0f;
        for (const auto& [key, op] : keyed)
            prev = slot (op) = std::max (prev + 1.0f, key);
    }

    a.lo = *std::min_element (a.slot.begin(), a.slot.end());
    a.hi = *std::max_element (a.slot.begin(), a.slot.end());
    return a;
}

std::array<juce::Point<float>, 6> VoiceView::operatorCentres (const DX::Algorithm& algorithm,
                                                              juce::Rectangle<float> r)
{
    const auto box = diagramArea (r).reduced (4.0f);
    const auto a = arrange (algorithm);
    const float span = a.hi - a.lo;

    const float iw = std::max (box.getWidth() - 32.0f, 0.0f), ih = std::max (box.getHeight() - 28.0f, 0.0f);
    // At full size the inner width is 150, so slots are 32 pixels apart up to a span of 4, and a
    // span of 5 squeezes them to 128 / 5 = 25.6. The lower bound of 1 on span and depth avoids a
    // division by zero when the operators form one column or one row.
    const float sx = std::min ((iw - boxSize) / std::max (span, 1.0f), 32.0f);
    const float sy = std::min ((ih - boxSize) / (float) std::max (a.maxDepth, 1), 38.0f);
    // Centres the used slots across the box, whatever their span. yb is the centre line of the
    // carrier row, and greater depths are subtracted from it because y grows downwards.
    const float x0 = box.getX() + 16.0f + iw / 2.0f - span * sx / 2.0f;
    const float yb = box.getY() + 14.0f + ih - 11.0f;

    std::array<juce::Point<float>, 6> at;
    for (size_t j = 0; j < 6; ++j)
        at[j] = { x0 + (a.slot[j] - a.lo) * sx, yb - (float) a.depth[j] * sy };
    return at;
}

//==============================================================================
juce::String VoiceView::lfoWaveName (int wave)
{
    static const char* const names[] = { "Triangle", "Saw down", "Saw up", "Square", "Sine", "S&H" };
    // The clamp keeps the index inside the table: 7 gives the last name, a negative number the
    // first.
    return names[juce::jlimit (0, 5, wave)];
}

juce::String VoiceView::transposeText (int transpose)
{
    if (transpose == 24)
        return "Transpose none";
    // The stored value 24 means no shift, so 36 reads +12 and 12 reads -12. Only the plus has to
    // be added, as the number brings its own minus.
    const int d = transpose - 24;
    return "Transpose " + (d > 0 ? "+" + juce::String (d) : juce::String (d)) + " semitones";
}

juce::String VoiceView::lfoText (const DX::Voice& v)
{
    return "LFO " + lfoWaveName (v.lfoWave) + ", speed " + juce::String (v.lfoSpeed) + ", delay "
           + juce::String (v.lfoDelay) + (v.lfoSync ? ", key sync" : "");
}

juce::StringArray VoiceView::summary (const DX::Voice& v, const DX::Report& report, const juce::String& bank,
                                      int number)
{
    return {
        "Algorithm " + juce::String (v.algorithm) + "   Feedback " + juce::String (v.feedback),
        "From " + bank + ", voice " + juce::String (number),
        transposeText (v.transpose),
        lfoText (v),
        "Pitch depth " + juce::String (v.lfoPmd) + " (sens " + juce::String (v.pitchModSens) + "), amp depth "
            + juce::String (v.lfoAmd),
        juce::String ("Osc sync ") + (v.oscKeySync ? "on" : "off")
            + (report.pitchEnvLeftOut ? ", pitch envelope in use" : ""),
    };
}

juce::String VoiceView::frequencyText (const DX::Operator& op)
{
    const int coarse = op.coarse & 31;
    const double fine = juce::jlimit (0, 99, op.fine) / 100.0;
    // A fixed frequency uses only the low two bits of coarse, as a power of ten: coarse 5 counts
    // as 1, and with fine 50 gives 10 x 3.16 = 31.6 Hz. For a ratio, coarse 0 stands for 0.5 and
    // fine adds hundredths of the coarse value, so coarse 2 with fine 50 gives 3.00.
    if (op.fixedFreq)
        return juce::String (std::pow (10.0, coarse & 3) * std::pow (10.0, fine), 1) + " Hz";
    return "x " + juce::String ((coarse == 0 ? 0.5 : (double) coarse) * (1.0 + fine), 2);
}

juce::String VoiceView::envelopeText (const DX::Operator& op)
{
    juce::StringArray rates, levels;
    for (size_t k = 0; k < 4; ++k)
    {
        rates.add (twoWide (op.rates[k]));
        levels.add (twoWide (op.levels[k]));
    }
    return rates.joinIntoString (" ") + " / " + levels.joinIntoString (" ");
}

juce::StringArray VoiceView::notes (const DX::Report& report, const juce::String& copyOf)
{
    auto lines = report.notes();
    // Goes in front so that it is the note still shown when there is room for only one.
    if (copyOf.isNotEmpty())
        lines.insert (0, "the same sound as " + copyOf);
    return lines;
}

juce::StringArray VoiceView::noteLines (const juce::StringArray& notes, int rows)
{
    juce::StringArray lines;
    // A single row shows the first note itself; with more, the last row that fits says how many
    // the tooltip holds besides.
    const bool allFit = notes.size() <= rows;
    // With 6 notes and 4 rows this is 3, and the fourth row says "and 3 more". The inner maximum
    // keeps one note when there is one row, and the outer minimum gives none for no rows.
    const int shown = allFit ? notes.size() : std::min (rows, std::max (rows - 1, 1));
    for (int i = 0; i < shown; ++i)
        lines.add (bulleted (notes[i]));
    if (! allFit && rows > 1)
        lines.add (juce::String::fromUTF8 ("\xe2\x80\xa6") + "and " + juce::String (notes.size() - shown)
                   + " more in the Conversion column's tooltip");
    return lines;
}

juce::String VoiceView::bulleted (const juce::String& note)
{
    // Only the first character changes; the rest keeps its case. An empty note gives the bare
    // bullet.
    return juce::String::fromUTF8 ("\xe2\x80\xa2 ") + note.substring (0, 1).toUpperCase() + note.substring (1);
}
