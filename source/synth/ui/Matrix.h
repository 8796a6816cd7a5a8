#pragma once

#include "synth/ui/EditorState.h"
#include "synth/ui/RadialSteps.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace Orb::UI
{

// The 8 by 8 grid of operator blocks with their modulation wires, the output,
// ring and matrix-LFO chips, and every gesture that edits them. Wires, chips and
// blocks are kept as pictures redrawn only when what they show changes; what the
// weights move (the background's tint, the chips' bars, the blocks' halos) is drawn
// live between them. Each tick repaints only what moved: the flow dots, and what
// the weights changed.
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

    // How often the still pictures, the picture under the dots and the flattened wires have been rebuilt.
    int stillBuilds() const noexcept { return stillCount; }
    int underBuilds() const noexcept { return underCount; }
    int wireBuilds() const noexcept { return wireCount; }

private:
    enum class DragMode { None, Move, Wire };

    static constexpr float chipTop = 420.0f;
    // The output, ring and LFO chips with their selection rings, the chips' picture.
    juce::Rectangle<int> chipsBand() const { return { 0, 410, getWidth(), 105 }; }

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

        // The outline of a stroke along the wire, dashed when dash is above 0, as drawing the
        // stroke at a pixel scale makes it; kept while the stroke and the scale stay.
        const juce::Path& outline (const juce::PathStrokeType& stroke, float dash, float gap, float pixelScale);
        juce::Path stroked;
        std::array<float, 6> strokedFor {};
    };

    // What the pictures show, read from the layout, the parameters and the weights.
    struct Shown
    {
        std::array<float, 4> weights {}; // power shares in steps of one pixel of a chip's bar
        std::array<int, 4> percent {};   // the exact shares as the chips' texts round them
        juce::Colour current; // the four output colours blended by the weights
        std::array<float, 32> amount {};
        bool ringActive = false;
        int ringA = 0, ringB = 0, ringDest = 0;
        bool lfoInUse = false;
        std::array<int, 8> badge {};    // 0 none, 1 own LFO, 2 matrix LFO
        std::array<int, 8> badgeShape {};
    };

    // A dot that moves over the still pictures: where it is, how wide, in what colour.
    struct Dot
    {
        juce::Point<float> centre;
        float diameter;
        juce::Colour colour;

        juce::Rectangle<float> area() const { return juce::Rectangle<float> (diameter, diameter).withCentre (centre).expanded (1.5f); }
    };

    // A picture of part of the matrix, in pixels of the scale it is shown at.
    struct Piece
    {
        juce::Image image;
        juce::Rectangle<int> pixels;
    };

    void timerCallback() override;

    void refreshWires() const;
    Shown readShown() const;
    // What the still pictures hold, without the weights; what the picture under the dots
    // holds besides its tint; and what of the current colour the background's gradients are
    // made from.
    std::vector<double> stillKey (const Shown& shown) const;
    std::vector<double> underKey (const Shown& shown) const;
    static std::array<juce::uint32, 3> tintKey (juce::Colour current);
    juce::ColourGradient tintGradient (juce::Colour current) const;
    juce::Rectangle<float> blockArea (int slot) const;
    juce::RectangleList<int> glowAreas() const;
    void drawPiece (juce::Graphics& g, const Piece& piece) const;
    void rebuildUnder (const Shown& shown);
    void rebuildStill (const Shown& shown);
    // Repaints what moved or changed since the last tick, and no more.
    void repaintChanges (const Shown& shown);

    void drawTint (juce::Graphics& g, const Shown& shown) const;
    void drawBorderGlow (juce::Graphics& g, juce::Colour current);
    void drawCells (juce::Graphics& g) const;
    static juce::Path cellFill (int col, int row);
    static juce::Path cellOutline (int col, int row);
    void cellPaths (float accuracy);
    void drawWires (juce::Graphics& g, const Shown& shown);
    void flowDots (const Shown& shown, double t, std::vector<Dot>& dots) const;
    void drawChipFills (juce::Graphics& g, const Shown& shown);
    void drawChipMarks (juce::Graphics& g, const Shown& shown) const;
    void drawChipShares (juce::Graphics& g, const Shown& shown) const;
    void paintLfoChip (juce::Graphics& g, const Shown& shown) const;
    void drawHalo (juce::Graphics& g, int slot, const Shown& shown) const;
    void drawBlock (juce::Graphics& g, int slot, const Shown& shown) const;
    void badgeDots (const Shown& shown, std::vector<Dot>& dots) const;
    void drawGesture (juce::Graphics& g) const;
    std::vector<double> gestureKey() const;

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

    // Wires, rebuilt when the layout's blocks, links, outputs or ring routing change; the
    // hit tests, which change nothing shown, flatten them when they need them.
    mutable std::vector<int> wireKey;
    mutable std::array<FlatWire, 32> links;
    mutable std::array<FlatWire, 16> outs;
    mutable std::array<FlatWire, 3> ring; // input lo, input hi, output
    mutable int wireCount = 0;

    // Pictures at the pixel size they are shown at (imageScale pixels a unit). Under the
    // dots: the background lit by the current colour, the cells and the wires, redrawn when
    // the gradients' 8-bit colours change. The still pictures do not depend on the weights:
    // the chips' marks and texts, and each block without its halo. The weights' parts are
    // drawn live between them.
    float imageScale = 0.0f;
    Piece under, chips;
    std::array<Piece, 16> blocks;
    RadialSteps tintSteps;
    juce::Path cellFills, cellOutlines; // every cell, outlines stroked for cellsAccuracy
    float cellsAccuracy = 0.0f;
    SolidOverlay cellLayer; // the cells, measured for the picture under the dots
    float cellLayerScale = 0.0f;
    std::array<juce::Path, 4> glowStrokes;
    std::array<juce::Path, 12> chipRings; // three around each output chip
    std::array<float, 12> chipRingsAccuracy {};
    float glowAccuracy = 0.0f;
    juce::Rectangle<int> glowSize;
    std::array<juce::uint32, 3> lastTint {};
    std::vector<double> lastStillKey, lastUnderKey;
    int stillCount = 0, underCount = 0;

    // What the last tick saw, to repaint only what changed since.
    std::vector<double> tickStill, tickGesture;
    std::array<juce::uint32, 3> tickTint {};
    Shown tickShown;
    double tickTime = 0.0;
    bool ticked = false;
    // Where the dots that follow the engine were drawn last.
    std::vector<juce::Rectangle<float>> badgeDrawn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Matrix)
};

} // namespace Orb::UI
