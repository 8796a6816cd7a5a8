#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <vector>

class OrbalinProcessor;

namespace Orb::UI
{

// What the editor has selected: a kind and which thing of that kind.
struct Selection
{
    enum class Kind
    {
        None = 0,
        Def,       // operator definition 0..7
        Inst,      // instance slot 0..15
        Link,      // link slot 0..31
        Output,    // output path 0..3 (A..D)
        Ring,      // 0
        OutWire,   // instance slot 0..15, its wire to its output chip
        MatrixLfo  // 0
    };

    Kind kind = Kind::None;
    int index = -1;

    bool operator== (const Selection& other) const { return kind == other.kind && index == other.index; }
    bool operator!= (const Selection& other) const { return ! operator== (other); }
};

// The state every editor panel shares: the processor, the selection and what
// runs after each selection change.
struct EditorState
{
    explicit EditorState (OrbalinProcessor& processor);

    // Sets the selection, then runs every listener in order, even when s is
    // the selection already.
    void select (Selection s);

    // The displayed weights of output paths A..D: the engine's live morph
    // weights while it publishes them, else those of the morph parameters.
    std::array<float, 4> weights() const;

    // The four output colours blended by the power shares of weights().
    juce::Colour currentColour() const;

    OrbalinProcessor& processor;
    Selection selection;
    std::vector<std::function<void()>> listeners;

    JUCE_DECLARE_NON_COPYABLE (EditorState)
};

// The squares of the weights as shares of their sum (left as squares when the
// sum is about 0): the power each path contributes.
std::array<float, 4> powerShares (const std::array<float, 4>& weights);

} // namespace Orb::UI
