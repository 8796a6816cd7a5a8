#pragma once

#include "synth/ui/PageKit.h"

namespace Orb::UI
{

// One output path A..D: level, pan, drive and colour, then its filter, envelopes, LFOs
// and effect slots in tabs.
class OutputPage : public TabbedPage
{
public:
    OutputPage (EditorState& state, int path);

private:
    void fill (Holder& content, int tab) override;

    const int path;
};

// The ring modulator: its inputs and destination, then its own path in tabs.
class RingPage : public TabbedPage
{
public:
    explicit RingPage (EditorState& state);

private:
    void fill (Holder& content, int tab) override;
};

// Which operators feed output path, as its page's subtitle says.
juce::String outputSubtitle (const OrbalinProcessor& processor, int path);

// Whether the ring modulator has the two outputs it needs, as its page's subtitle says.
juce::String ringSubtitle (const OrbalinProcessor& processor);

} // namespace Orb::UI
