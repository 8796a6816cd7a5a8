#pragma once

#include "synth/ui/Backdrop.h"
#include "synth/ui/Details.h"
#include "synth/ui/EditorState.h"
#include "synth/ui/Look.h"
#include "synth/ui/MorphPanel.h"
#include "synth/ui/Matrix.h"
#include "synth/ui/OutputPanel.h"
#include "synth/ui/Palette.h"
#include "synth/ui/TopBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class OrbalinProcessor;

namespace Orb::UI
{

// Everything the editor shows, laid out in the 1280 by 800 design space; the
// editor scales it with one transform.
class Root : public juce::Component,
             public juce::DragAndDropContainer,
             private juce::Timer
{
public:
    static constexpr int designWidth = 1280;
    static constexpr int designHeight = 800;

    // windowScale resizes the editor to the design size times the factor.
    Root (OrbalinProcessor& processor, std::function<void (float)> windowScale);
    ~Root() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    EditorState state;
    Look look;
    TopBar topBar;
    Palette palette;
    Matrix matrix;
    Details details;
    MorphPanel morphPanel;
    OutputPanel outputPanel;

private:
    // Repaints the gaps and the panels' corners when the backdrop's tint changes: the panels
    // repaint only themselves.
    void timerCallback() override;

    juce::TooltipWindow tooltips { this, 600 };
    BackdropImage backdrop;
    juce::RectangleList<int> backdropShows; // where no panel covers the backdrop
    // The same but for the panels' edges: at most a sliver of them shows at some scales, too
    // faint to follow a tint, and repainting them would repaint the panels along them.
    juce::RectangleList<int> gapsAndCorners;
    juce::uint32 shownTint = 0, lastTint = 0;
    static constexpr int ticksBetweenMovingRepaints = 4; // of the 4 Hz timer
    int ticksSinceRepaint = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Root)
};

} // namespace Orb::UI
