/*
 * Lays out the morph panel and ties its controls to the processor in two ways. Switches and knobs
 * built with a parameter id work on that parameter, while the shape list and the two loop-point
 * lists are wired by hand to the layout's path. An edit to the path ends in layoutChanged(), and
 * the lists are refilled from the layout, so the layout remains the one source. A timer respaces
 * the path after a change of run mode and then shows the controls that fit the settings.
 */
#include "synth/ui/MorphPanel.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/LayoutRow.h"
#include "synth/ui/Theme.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orb::UI
{

namespace
{
    juce::String morphId (const char* name) { return ParamId::morph (name); }

    // The preset paths' points (x, y), in order; their times come from respacing.
    std::vector<PathPoint> shapePoints (int index)
    {
        constexpr float twoPi = 6.2831855f;
        std::vector<PathPoint> points;
        // The time of 0 is a placeholder: the caller has to respace the points before the path is
        // used.
        auto add = [&points] (float x, float y) { points.push_back ({ 0.0f, x, y }); };

        switch (index)
        {
            case 0:
                for (const auto& [x, y] : { std::pair { 0.08f, 0.08f }, { 0.92f, 0.08f }, { 0.92f, 0.92f }, { 0.08f, 0.92f } })
                    add (x, y);
                break;
            case 1:
                // Twelve points lie 30 degrees apart, starting at -135 degrees, so point 0 is near
                // (0.2, 0.2). The loop stops at 11 because a point 12 would repeat point 0.
                for (int i = 0; i < 12; ++i)
                {
                    const float a = (float) i / 12.0f * twoPi - 2.356f;
                    add (0.5f + 0.42f * std::cos (a), 0.5f + 0.42f * std::sin (a));
                }
                break;
            case 2:
                // The second sine runs twice as fast as the first, which makes the crossing: i = 0
                // and i = 8 both land on the centre (0.5, 0.5), while i = 4 is the far right at
                // (0.92, 0.5).
                for (int i = 0; i < 16; ++i)
                {
                    const float a = (float) i * 0.0625f * twoPi;
                    add (0.5f + 0.42f * std::sin (a), 0.5f + 0.4f * std::sin (2.0f * a));
                }
                break;
            case 3:
                for (const auto& [x, y] : { std::pair { 0.05f, 0.05f }, { 0.95f, 0.3f }, { 0.05f, 0.55f }, { 0.95f, 0.8f }, { 0.5f, 0.95f } })
                    add (x, y);
                break;
            // Any other index gives the plain diagonal, so the result is never empty.
            default:
                add (0.05f, 0.05f);
                add (0.95f, 0.95f);
                break;
        }
        return points;
    }

    // True when the points sit where respacing them for this run mode puts them.
    bool evenlySpaced (const std::vector<PathPoint>& points, bool loop)
    {
        const int n = (int) points.size();
        for (int i = 0; i < n; ++i)
        {
            // A loop leaves room for the segment from the last point back to the first: four
            // points sit at 0, 0.25, 0.5 and 0.75. A single run ends on its last point: 0, 1/3,
            // 2/3 and 1. One point alone is taken as 0, which avoids dividing by n - 1 = 0.
            const float even = loop ? (float) i / (float) n : n == 1 ? 0.0f : (float) i / (float) (n - 1);
            if (std::abs (points[(size_t) i].t - even) > 1.0e-4f)
                return false;
        }
        // An empty path does not count as even, so nothing is respaced for it.
        return n > 0;
    }
}

MorphPanel::MorphPanel (EditorState& s)
    : state (s),
      pad (s),
      timeline (s),
      modeTabs ({ "XY pad", "Scan A-D" }, 0),
      pathOn (s.processor, morphId ("pon"), "Path on"),
      eachNote (s.processor, morphId ("voice"), "Each note"),
      tempoSync (s.processor, morphId ("sync"), "Tempo sync"),
      restart (s.processor, morphId ("ks"), "Restart on note"),
      playButton ("Play"),
      recordButton ("Record"),
      editButton ("Edit"),
      shapes (juce::String()),
      runsAs (s.processor, morphId ("pmode"), "Runs as"),
      division (s.processor, morphId ("div"), "Length"),
      feel (s.processor, morphId ("feel"), "Feel"),
      loopFrom ("Loop from"),
      loopTo ("Loop to"),
      length (s.processor, morphId ("len"), "Length"),
      rate (s.processor, morphId ("rate"), "Rate"),
      amount (s.processor, morphId ("amt"), "Amount"),
      scan (s.processor, morphId ("scan"), "Scan"),
      wheelX (s.processor, morphId ("wx"), "Wheel X"),
      wheelY (s.processor, morphId ("wy"), "Wheel Y"),
      pressX (s.processor, morphId ("px"), "Press X"),
      pressY (s.processor, morphId ("py"), "Press Y")
{
    for (auto* c : std::initializer_list<juce::Component*> { &pad, &timeline, &modeTabs, &pathOn, &eachNote, &tempoSync,
                                                              &restart, &playButton, &recordButton, &editButton, &shapes,
                                                              &runsAs, &division, &feel, &loopFrom, &loopTo, &length, &rate,
                                                              &amount, &scan, &wheelX, &wheelY, &pressX, &pressY })
        addAndMakeVisible (c);

    // Updates the controls at once instead of leaving them until the next timer tick.
    modeTabs.onChange = [this] (int index)
    {
        state.processor.setParam (morphId ("mode"), (float) index);
        updateVisibility();
    };

    const std::pair<juce::TextButton*, MorphPad::Mode> modeButtons[] = {
        { &playButton, MorphPad::Mode::Play }, { &recordButton, MorphPad::Mode::Record }, { &editButton, MorphPad::Mode::Edit }
    };
    // The init-capture copies the mode into the handler, since the array it comes from is gone
    // when the constructor returns.
    for (const auto& [button, mode] : modeButtons)
        button->onClick = [this, mode = mode]
        {
            pad.mode = mode;
            showPadMode();
            pad.repaint();
        };
    playButton.setToggleState (true, juce::dontSendNotification);

    playButton.setTooltip ("Drag on the pad to set the manual position");
    recordButton.setTooltip ("Hold the mouse down on the pad and move: releasing stores the movement as the path");
    editButton.setTooltip ("Click to add a point, drag to move one, double-click to delete");

    // The pad can leave Record mode by itself and can change the number of points, so both the
    // buttons and the loop lists have to follow.
    pad.onChange = [this]
    {
        showPadMode();
        refreshLoops();
    };

    auto& box = shapes.box;
    box.setTextWhenNothingSelected ("Shape...");
    box.addItemList ({ "Square", "Circle", "Figure 8", "Zigzag", "A to D" }, 1);
    box.onChange = [this]
    {
        // Item ids start at 1 because 0 means nothing is selected, hence id - 1 as the shape
        // index.
        const int id = shapes.box.getSelectedId();
        if (id > 0)
            applyShape (id - 1);
        // Going back to the placeholder text lets the same shape be picked twice in a row. Without
        // a notification this handler is not entered again.
        shapes.box.setSelectedId (0, juce::dontSendNotification);
    };

    // Id 1 is "-" and id i + 2 is point i, so "Point 3" has id 4 and stores index 2, and "-"
    // stores -1. Both ends are written whichever box changed.
    auto writeLoops = [this]
    {
        auto& layout = state.processor.layout;
        // Nothing chosen (a loop point past the path's end) is no loop point.
        layout.loopStart = std::max (loopFrom.box.getSelectedId() - 2, -1);
        layout.loopEnd = std::max (loopTo.box.getSelectedId() - 2, -1);
        state.processor.layoutChanged();
    };
    loopFrom.box.onChange = writeLoops;
    loopTo.box.onChange = writeLoops;

    // The starting values are taken before the timer runs, so the first tick does not mistake the
    // current mode for a switch.
    cycleBefore = state.processor.getParam (morphId ("pmode")) > 0.5f;
    layoutChangesBefore = state.processor.layoutChanges();
    state.processor.addChangeListener (this);
    refreshLoops();
    updateVisibility();
    startTimerHz (8);
}

MorphPanel::~MorphPanel()
{
    // The processor holds a plain pointer to this listener, which must be gone before the panel
    // is.
    state.processor.removeChangeListener (this);
}

void MorphPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshLoops();
}

void MorphPanel::timerCallback()
{
    followRunMode();
    updateVisibility();
}

void MorphPanel::showPadMode()
{
    // The three buttons act as one choice derived from the pad's mode. They are set silently, so
    // no click handler runs.
    playButton.setToggleState (pad.mode == MorphPad::Mode::Play, juce::dontSendNotification);
    recordButton.setToggleState (pad.mode == MorphPad::Mode::Record, juce::dontSendNotification);
    editButton.setToggleState (pad.mode == MorphPad::Mode::Edit, juce::dontSendNotification);
}

void MorphPanel::followRunMode()
{
    const bool cycle = state.processor.getParam (morphId ("pmode")) > 0.5f;
    // A mode that came with a new layout (a loaded patch, an undo, a random patch) is that
    // patch's own: its points stay as they are.
    const int changes = state.processor.layoutChanges();
    // The count is compared before the mode: when both changed since the last tick, the new mode
    // is adopted and the points are left alone.
    if (changes != layoutChangesBefore)
    {
        layoutChangesBefore = changes;
        cycleBefore = cycle;
        return;
    }
    if (cycle == cycleBefore)
        return;

    // A recorded path keeps its times; one spread evenly for the old mode is
    // spread for the new one, so a cycle's closing segment gets its share.
    auto& layout = state.processor.layout;
    // The test uses the old mode, because the times still belong to it. Three points at 0, 0.5 and
    // 1 are even for a single run and move to 0, 1/3 and 2/3 for a cycle.
    if (evenlySpaced (layout.points, cycleBefore))
    {
        layout.respacePoints (cycle);
        state.processor.layoutChanged();
        // Takes in the change just made here, so that the next tick does not see it as a new
        // layout and skip a real switch.
        layoutChangesBefore = state.processor.layoutChanges();
    }
    cycleBefore = cycle;
}

void MorphPanel::refreshLoops()
{
    const auto& layout = state.processor.layout;

    for (auto* choice : { &loopFrom, &loopTo })
    {
        auto& box = choice->box;
        // Clearing must stay silent: a notification would run the handler that writes the loop
        // points, and overwrite them with the emptied selection.
        box.clear (juce::dontSendNotification);
        box.addItem ("-", 1);
        for (int i = 0; i < (int) layout.points.size(); ++i)
            box.addItem ("Point " + juce::String (i + 1), i + 2);
    }

    // An index past the end of the path matches no item and leaves the box blank. The layout keeps
    // its value until one of the two boxes is changed.
    loopFrom.box.setSelectedId (layout.loopStart + 2, juce::dontSendNotification);
    loopTo.box.setSelectedId (layout.loopEnd + 2, juce::dontSendNotification);
}

void MorphPanel::updateVisibility()
{
    auto& p = state.processor;
    const bool scanning = p.getParam (morphId ("mode")) > 0.5f;
    const bool cycle = p.getParam (morphId ("pmode")) > 0.5f;
    const bool synced = p.getParam (morphId ("sync")) > 0.5f;

    // Touches the tabs only on a difference, to avoid a repaint on every tick. Setting the field
    // directly does not call onChange, so nothing is written back to the parameter.
    if (modeTabs.selected != (scanning ? 1 : 0))
    {
        modeTabs.selected = scanning ? 1 : 0;
        modeTabs.repaint();
    }

    const bool xy = ! scanning;
    for (auto* c : std::initializer_list<juce::Component*> { &pathOn, &eachNote, &playButton, &recordButton, &editButton,
                                                              &shapes, &runsAs, &amount })
        c->setVisible (xy);
    scan.setVisible (scanning);
    // The three groups below exclude one another by run mode and sync, which lets them share the
    // same area in resized().
    for (auto* c : std::initializer_list<juce::Component*> { &length, &loopFrom, &loopTo })
        c->setVisible (xy && ! cycle);
    for (auto* c : std::initializer_list<juce::Component*> { &tempoSync, &restart })
        c->setVisible (xy && cycle);
    for (auto* c : std::initializer_list<juce::Component*> { &division, &feel })
        c->setVisible (xy && cycle && synced);
    rate.setVisible (xy && cycle && ! synced);
}

void MorphPanel::applyShape (int index)
{
    auto& layout = state.processor.layout;
    layout.points = shapePoints (index);
    // The old loop points are indices into the replaced path, so they are dropped with it.
    layout.loopStart = -1;
    layout.loopEnd = -1;
    // Must follow the assignment of the points, whose times are all 0 until now, and come before
    // the change is announced.
    layout.respacePoints (state.processor.getParam (morphId ("pmode")) > 0.5f);
    state.processor.setParam (morphId ("pon"), 1.0f);
    state.processor.layoutChanged();
    refreshLoops();
}

void MorphPanel::resized()
{
    // Positions are fixed pixels. Some overlap on purpose, such as the scan knob with the run mode
    // and shape lists, or the rate knob with the division list; updateVisibility() never shows
    // such a pair together.
    pad.setBounds (12, 12, 178, 178);
    modeTabs.setBounds (256, 6, 140, 24);
    pathOn.setBounds (404, 6, 80, 24);
    eachNote.setBounds (486, 6, 92, 24);
    layoutRow ({ 584, 6, 164, 24 }, { &playButton, &recordButton, &editButton }, 4);
    runsAs.setBounds (204, 38, 112, 42);
    shapes.setBounds (204, 90, 112, 26);
    scan.setBounds (204, 36, 80, 80);
    length.setBounds (324, 34, 68, 80);
    loopFrom.setBounds (400, 38, 96, 42);
    loopTo.setBounds (500, 38, 96, 42);
    tempoSync.setBounds (324, 36, 110, 22);
    // Ends 6 pixels before the division and rate controls, which share its row.
    restart.setBounds (324, 62, 122, 22);
    division.setBounds (452, 38, 80, 42);
    feel.setBounds (536, 38, 80, 42);
    rate.setBounds (452, 34, 68, 80);
    amount.setBounds (672, 34, 72, 80);
    timeline.setBounds (204, 140, 320, 40);
    layoutRow ({ 536, 138, 212, 56 }, { &wheelX, &wheelY, &pressX, &pressY }, 2);
}

void MorphPanel::paint (juce::Graphics& g)
{
    drawPanel (g, getLocalBounds().toFloat(), juce::String(), 10.0f);

    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.5f, true));
    // The two headings fill gaps left by resized(): one to the left of the tabs, the other just
    // above the wheel and pressure knobs.
    g.drawText ("MORPH", 204, 10, 100, 14, juce::Justification::centredLeft, false);
    g.drawText ("MOD WHEEL AND PRESSURE", 540, 122, 200, 14, juce::Justification::centredLeft, false);
}

} // namespace Orb::UI
