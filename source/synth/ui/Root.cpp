#include "synth/ui/Root.h"

#include "synth/ui/Backdrop.h"
#include "synth/ui/Boxes.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{

Root::Root (OrbalinProcessor& processor, std::function<void (float)> windowScale)
    : state (processor),
      topBar (state, std::move (windowScale)),
      palette (state),
      matrix (state),
      details (state),
      morphPanel (state),
      outputPanel (state)
{
    setLookAndFeel (&look);

    for (auto* panel : std::initializer_list<juce::Component*> { &topBar, &palette, &matrix, &details, &morphPanel,
                                                                 &outputPanel })
        addAndMakeVisible (panel);

    state.listeners.push_back ([this] { topBar.resized(); });

    setSize (designWidth, designHeight);
    details.rebuild();
    shownTint = lastTint = BackdropImage::tintOf (state.currentColour());
    startTimerHz (4);
}

Root::~Root()
{
    // Menus and boxes still open go on with the framework's look.
    releaseLook (look);
    setLookAndFeel (nullptr);
}

void Root::resized()
{
    topBar.setBounds (0, 0, 1280, 48);
    palette.setBounds (12, 60, 96, 524);
    matrix.setBounds (120, 60, 640, 524);
    details.setBounds (772, 60, 496, 524);
    morphPanel.setBounds (12, 596, 760, 196);
    outputPanel.setBounds (784, 596, 484, 196);

    // The backdrop shows between the panels, in their rounded corners and, scaled, along
    // their edges; the top bar covers its bounds and the matrix draws its own corners.
    backdropShows = juce::RectangleList<int> (getLocalBounds());
    backdropShows.subtract (matrix.getBounds());
    backdropShows.subtract (topBar.getBounds().reduced (0, 1));
    gapsAndCorners = juce::RectangleList<int> (getLocalBounds());
    gapsAndCorners.subtract (matrix.getBounds());
    gapsAndCorners.subtract (topBar.getBounds());
    for (auto* panel : std::initializer_list<juce::Component*> { &palette, &details, &morphPanel, &outputPanel })
    {
        backdropShows.subtract (panel->getBounds().reduced (11, 1));
        backdropShows.subtract (panel->getBounds().reduced (1, 11));
        gapsAndCorners.subtract (panel->getBounds().reduced (11, 0));
        gapsAndCorners.subtract (panel->getBounds().reduced (0, 11));
    }
}

void Root::timerCallback()
{
    // A moving tint takes a step many times a second, and each repaint of these areas costs
    // the panels under them a paint: the backdrop follows once the tint rests, and at least
    // once a second while it moves.
    const auto tint = BackdropImage::tintOf (state.currentColour());
    const bool resting = tint == lastTint;
    lastTint = tint;
    ticksSinceRepaint = juce::jmin (ticksSinceRepaint + 1, ticksBetweenMovingRepaints);
    if (tint == shownTint || (! resting && ticksSinceRepaint < ticksBetweenMovingRepaints))
        return;
    shownTint = tint;
    ticksSinceRepaint = 0;
    for (const auto& area : gapsAndCorners)
        repaint (area);
}

void Root::paint (juce::Graphics& g)
{
    backdrop.draw (g, state.currentColour(), backdropShows);
}

} // namespace Orb::UI
