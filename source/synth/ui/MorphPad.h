#pragma once

#include "synth/PathPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace Orb::UI
{

struct EditorState;

// The square XY pad of the morph panel: its corners are the output paths A to D
// and its background the blend the morph gives at each point. In Play mode a drag
// sets the manual morph position, in Record mode one gesture becomes the morph
// path, in Edit mode the path's points are added, moved and deleted.
class MorphPad : public juce::Component,
                 public juce::Timer
{
public:
    enum class Mode
    {
        Play = 0,
        Record,
        Edit
    };

    explicit MorphPad (EditorState& state);
    ~MorphPad() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void timerCallback() override;

    // Turns the recorded samples into the layout's path, then goes back to Play.
    void finishRecording();

    // The indices of the samples a line simplification keeps at this tolerance,
    // ascending; the first and the last are always kept.
    static std::vector<int> simplify (const std::vector<juce::Point<float>>& positions, double tolerance);

    static constexpr int maxPoints = 32;
    // Samples held at most while recording; when full, every other one goes.
    static constexpr int maxSamples = 2048;

    Mode mode = Mode::Play;
    // Runs after the pad changed the path, and after a recording took it back to Play.
    std::function<void()> onChange;
    // Milliseconds on a steady clock; recordings are timed by it.
    std::function<double()> clock;

    int numSamples() const { return (int) samples.size(); }

private:
    juce::Point<float> toUnit (juce::Point<float> p) const;
    juce::Point<float> toPad (float x, float y) const;
    int pointAt (juce::Point<float> p) const;

    float param (const char* name) const;
    void setParam (const char* name, float value);
    // Opens or closes the change gestures on "x" and "y"; each is opened at most once.
    void gestures (bool begin);
    void pathEdited();
    void addSample (double time, juce::Point<float> u);
    void buildBackground (const juce::String& key);

    // A dot the engine moves: a sounding voice, or else the free-running morph position.
    struct EngineDot
    {
        juce::Point<float> centre;
        bool voice;

        juce::Rectangle<float> area() const { return juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre); }
        bool operator== (const EngineDot& other) const { return centre == other.centre && voice == other.voice; }
        bool operator!= (const EngineDot& other) const { return ! operator== (other); }
    };

    // What the pad shows apart from the engine's dots; and those dots.
    std::vector<double> shownKey() const;
    std::vector<EngineDot> engineDots() const;

    EditorState& state;
    juce::Image background;
    juce::String backgroundKey;
    std::vector<std::pair<double, juce::Point<float>>> samples;
    bool recording = false;
    bool gesturesOpen = false;
    int dragIndex = -1;

    // The shortest time between two kept samples; doubles each time the samples are halved.
    double sampleGapMs = 2.0;
    // The path before and after a click on empty space added a point, so that a
    // double click there can leave the path as it was.
    std::vector<PathPoint> beforeAdd, afterAdd;

    // What the last tick saw, and where the last paint drew the engine's dots, so that a
    // tick repaints only what changed.
    std::vector<double> tickKey;
    std::vector<EngineDot> dotsDrawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MorphPad)
};

} // namespace Orb::UI
