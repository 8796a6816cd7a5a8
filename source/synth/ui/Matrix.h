#pragma once

#include "synth/ui/EditorState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace Orb::UI
{

// The 8 by 8 grid of operator blocks with their modulation wires, the output,
// ring and matrix-LFO chips, and every gesture that edits them. Wires, chips and
// blocks are kept as pictures redrawn only when what they show changes; each
// tick draws the flow dots over them.
class Matrix : public juce::Component,
               public juce::DragAndDropTarget,
               private juce::Timer
{
public:
    explicit Matrix (EditorState& state);
    ~Matrix() override;

    // Fixed geometry, in the matrix's own coordinates.
    static juce::Rectangle<float> cellRect (int col, int row);
    static juce::Rectangle<float> chipRect (int k);
    static juce::Rectangle<float> ringRect();
    static juce::Rectangle<float> lfoRect();
    // The pitch cell under p (cells repeat every 76 by 50 pixels from (16, 10)), or (-1, -1).
    static juce::Point<int> cellAt (juce::Point<float> p);
    // 0..3 for output chips A..D, 4 for the ring chip, 5 for the LFO chip, else -1.
    static int chipAt (juce::Point<float> p);

    juce::Rectangle<float> instRect (int slot) const;
    juce::Point<float> portOf (int slot) const;
    // The used slot whose block body holds p, or -1.
    int instAt (juce::Point<float> p) const;
    // The used slot whose port lies less than 8 pixels from p (the last one in slot order), or -1.
    int portAt (juce::Point<float> p) const;
    // The nearest used link within 7 pixels, or -1.
    int linkAt (juce::Point<float> p) const;
    // The nearest link or output wire within 10 pixels; links win ties.
    Selection wireAt (juce::Point<float> p) const;

    juce::Path linkPath (int from, int to) const;
    juce::Path outPath (int slot) const;
    // The ring modulator's wires: its inputs lo and hi, and its output to dest.
    static juce::Path ringInPath (int input, int dest, bool right);
    static juce::Path ringOutPath (int lo, int hi, int dest);

    void removeSelected();
    void showWireMenu (Selection wire);
    // The wire menu's items for a wire: id 1 removes it.
    juce::PopupMenu wireMenu (Selection wire) const;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // How often the still pictures and the flattened wires have been rebuilt.
    int stillBuilds() const noexcept { return stillCount; }
    int wireBuilds() const noexcept { return wireCount; }

private:
    enum class DragMode { None, Move, Wire };

    // A wire flattened into a polyline, for its dots and its hit tests.
    struct FlatWire
    {
        juce::Path path;
        std::vector<juce::Point<float>> points;
        std::vector<float> at; // distance along the wire of each point
        bool valid = false;

        void set (const juce::Path& p);
        float length() const { return at.empty() ? 0.0f : at.back(); }
        juce::Point<float> pointAt (float distance) const;
        float distanceTo (juce::Point<float> p) const;
    };

    // What the still pictures show, read from the layout and the parameters.
    struct Shown
    {
        std::array<float, 4> weights {};
        std::array<float, 32> amount {};
        bool ringActive = false;
        int ringA = 0, ringB = 0, ringDest = 0;
        bool lfoInUse = false;
        std::array<int, 8> badge {};    // 0 none, 1 own LFO, 2 matrix LFO
        std::array<int, 8> badgeShape {};
    };

    void timerCallback() override;

    void refreshWires() const;
    Shown readShown() const;
    std::vector<double> stillKey (const Shown& shown, float scale) const;
    void rebuildStill (const Shown& shown, float scale);

    void drawBackground (juce::Graphics& g, const Shown& shown) const;
    void drawWires (juce::Graphics& g, const Shown& shown) const;
    void drawFlow (juce::Graphics& g, const Shown& shown, double t) const;
    void drawChips (juce::Graphics& g, const Shown& shown) const;
    void paintLfoChip (juce::Graphics& g, const Shown& shown) const;
    void drawBlock (juce::Graphics& g, int slot, const Shown& shown) const;
    void drawBadgeDots (juce::Graphics& g, const Shown& shown) const;
    void drawGesture (juce::Graphics& g) const;

    float param (const juce::String& id) const;
    void commit();
    int defFrom (const SourceDetails& details) const;

    EditorState& state;

    DragMode dragMode = DragMode::None;
    int dragSlot = -1;
    int hoverSlot = -1;
    Selection hoverWire;
    bool dragged = false;
    juce::Point<float> mousePos;
    juce::Point<int> dropCell { -1, -1 };
    int dropDef = -1;
    double startMs;

    // Wires, rebuilt when the layout's blocks, links, outputs or ring routing change.
    mutable std::vector<int> wireKey;
    mutable std::array<FlatWire, 32> links;
    mutable std::array<FlatWire, 16> outs;
    mutable std::array<FlatWire, 3> ring; // input lo, input hi, output
    mutable int wireCount = 0;

    // Under the dots: background, cells and wire strokes; over them: chips and blocks.
    juce::Image under, over;
    std::vector<double> lastStillKey;
    int stillCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Matrix)
};

} // namespace Orb::UI
