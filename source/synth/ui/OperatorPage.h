#pragma once

#include "synth/Layout.h"
#include "synth/ui/PageKit.h"

namespace Orb::UI
{

class Choice;

// An operator definition, and on a placed block also what belongs to that block alone.
class OperatorPage : public Page,
                     private juce::Timer
{
public:
    // slot: the block's instance slot, or -1 for the definition alone.
    OperatorPage (EditorState& state, int def, int slot);
    ~OperatorPage() override;

    // Shows the current wave, and asks for a new page when the type or the own LFO's
    // tempo sync no longer match the controls.
    void sync();

private:
    void timerCallback() override { sync(); }
    void rebuildSoon();

    void buildShared();
    void buildInstance();
    void clone();

    float op (const char* name) const;

    const int def, slot;
    int shownType = 0;
    bool shownSync = false;
    Choice* waveChoice = nullptr;
    Choice* outputChoice = nullptr;
};

// "Single instance", or this slot's place among the blocks of its definition.
juce::String instanceSubtitle (const OrbalinProcessor& processor, int slot);

// What an operator page is built from beyond the values its controls follow.
juce::String operatorShape (const OrbalinProcessor& processor, int def, int slot);

// A free grid cell next to (column, row), searched outwards; {-1, -1} when there is none.
juce::Point<int> cellNextTo (const Layout& layout, int column, int row);

} // namespace Orb::UI
