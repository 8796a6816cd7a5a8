#pragma once

#include "synth/ui/PageKit.h"

namespace Orb::UI
{

// A modulation link: its amount and its removal.
class LinkPage : public Page
{
public:
    LinkPage (EditorState& state, int link);
};

// A block's wire to its output chip, and its disconnection.
class OutWirePage : public Page
{
public:
    OutWirePage (EditorState& state, int slot);
};

// The matrix LFO's settings and which operators follow it.
class LfoPage : public Page
{
public:
    explicit LfoPage (EditorState& state);
};

// What the editor offers when nothing is selected.
class EmptyPage : public Page
{
public:
    explicit EmptyPage (EditorState& state);
};

// How far each operator definition follows the matrix LFO, as the matrix-LFO page lists it.
juce::String matrixLfoSummary (const OrbalinProcessor& processor);

} // namespace Orb::UI
