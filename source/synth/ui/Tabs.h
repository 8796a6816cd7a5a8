#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Orb::UI
{

// A row of tab labels, one of them highlighted in the accent colour.
class Tabs : public juce::Component
{
public:
    Tabs (const juce::StringArray& labels, int selected);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    int selected;
    // Called with the new index after a click on another tab.
    std::function<void (int)> onChange;

private:
    juce::StringArray labels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tabs)
};

} // namespace Orb::UI
