#pragma once

#include "synth/ui/PageKit.h"

#include <functional>

class OrbalinProcessor;

namespace Orb::UI
{

class Choice;
class Knob;
class Toggle;

// The tabs the output pages and the ring page share, for path 0..3 (A..D) or 4 (ring).
void filterTab (Holder& content, OrbalinProcessor& processor, int path);
void envTab (Holder& content, OrbalinProcessor& processor, int path);
void fxTab (Holder& content, OrbalinProcessor& processor, int path);

// The identifier of one of a path LFO's parameters: A_l2_rate, rp_l1_shape.
juce::String lfoId (int path, int lfo, const juce::String& name);

// One path LFO; its rate, or its length and feel, show as its tempo sync decides.
class LfoTab : public Holder,
               private juce::Timer
{
public:
    LfoTab (OrbalinProcessor& processor, int path, int lfo);
    ~LfoTab() override;

    void update();

private:
    void timerCallback() override { update(); }

    OrbalinProcessor& processor;
    const int path, lfo;
    Knob* amount = nullptr;
    Knob* rate = nullptr;
    Choice* length = nullptr;
    Choice* feel = nullptr;
    Toggle* tempoSync = nullptr;
    Toggle* restart = nullptr;
};

// One effect slot of an output path: its type, its place in the chain and its controls.
class FxRow : public Holder,
              private juce::Timer
{
public:
    FxRow (OrbalinProcessor& processor, int path, int slot, std::function<void (int, int)> swap);
    ~FxRow() override;

    void paint (juce::Graphics&) override;

private:
    void build();
    void timerCallback() override;
    float fx (const char* name) const;

    OrbalinProcessor& processor;
    const int path, slot;
    std::function<void (int, int)> swap;
    int shownType = 0;
    bool shownSync = false;
};

} // namespace Orb::UI
