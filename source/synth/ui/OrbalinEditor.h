#pragma once

#include "synth/ui/Root.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

class OrbalinProcessor;

// The synthesizer's editor: one scaled root holding every panel.
class OrbalinEditor : public juce::AudioProcessorEditor
{
public:
    explicit OrbalinEditor (OrbalinProcessor& processor);
    ~OrbalinEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // A picture of the whole editor for each page worth looking at, named.
    std::vector<std::pair<juce::String, juce::Image>> snapshotPages();

    Orb::UI::Root root;

private:
    // The design size times scale, or the largest that the screen holds.
    void scaleWindow (float scale);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbalinEditor)
};
