#pragma once

#include "synth/ui/Choice.h"
#include "synth/ui/Knob.h"
#include "synth/ui/MorphPad.h"
#include "synth/ui/Tabs.h"
#include "synth/ui/Timeline.h"
#include "synth/ui/Toggle.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Orb::UI
{

struct EditorState;

// Everything about morphing between the output paths: the pad, the path's
// timeline, the XY or scan mode, the path's switches, timing, loop points and
// preset shapes, and the wheel and pressure amounts. Controls that do not apply
// to the current settings are hidden, checked eight times a second.
class MorphPanel : public juce::Component,
                   public juce::Timer,
                   private juce::ChangeListener
{
public:
    explicit MorphPanel (EditorState& state);
    ~MorphPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Refills the loop-point choices from the path and selects the layout's loop points.
    void refreshLoops();
    // Shows the controls that apply to the morph settings and selects the mode's tab.
    void updateVisibility();
    // Replaces the path with preset index: Square, Circle, Figure 8, Zigzag, A to D (any other index).
    void applyShape (int index);

    EditorState& state;
    MorphPad pad;
    Timeline timeline;
    Tabs modeTabs;
    Toggle pathOn;
    Toggle eachNote;
    Toggle tempoSync;
    Toggle restart;
    juce::TextButton playButton;
    juce::TextButton recordButton;
    juce::TextButton editButton;
    Choice shapes;
    Choice runsAs;
    Choice division;
    Choice feel;
    Choice loopFrom;
    Choice loopTo;
    Knob length;
    Knob rate;
    Knob amount;
    Knob scan;
    Knob wheelX;
    Knob wheelY;
    Knob pressX;
    Knob pressY;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void showPadMode();
    // Respaces a path left evenly spaced for the run mode it had before a switch.
    void followRunMode();

    bool cycleBefore = false;
    int layoutChangesBefore = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorphPanel)
};

} // namespace Orb::UI
