// What the open editor asks to repaint on its timers: nothing that has not changed.
// The editor sits in a window whose peer only notes the areas it is asked to repaint.
#include "EditorTestKit.h"

#include "synth/Factory.h"
#include "synth/ParamId.h"

#include <cmath>
#include <utility>

using namespace EditorTestKit;
namespace UI = Orb::UI;

namespace
{
// A top-level component whose peer keeps the areas it is asked to repaint, in the
// window's pixels, and paints them into a picture of the window as a real one would.
class RecordingWindow : public juce::Component
{
public:
    explicit RecordingWindow (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        picture = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);
        addAndMakeVisible (content);
        addToDesktop (0);
        setVisible (true);
    }

    ~RecordingWindow() override
    {
        removeFromDesktop();
    }

    // The whole window painted afresh.
    juce::Image paintedWhole()
    {
        juce::Image image (juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::LowLevelGraphicsSoftwareRenderer context (image, {}, juce::RectangleList<int> (getLocalBounds()));
        getPeer()->handlePaint (context);
        return image;
    }

    // Runs the message loop for a while, then paints what was asked in that time and returns it.
    std::vector<juce::Rectangle<int>> askedWithin (int milliseconds)
    {
        pumpMessages (milliseconds);
        if (! asked.empty())
        {
            juce::RectangleList<int> clip;
            for (const auto& r : asked)
                clip.add (r);
            juce::LowLevelGraphicsSoftwareRenderer context (picture, {}, clip);
            getPeer()->handlePaint (context);
        }
        return std::exchange (asked, {});
    }

    std::vector<juce::Rectangle<int>> asked;
    juce::Image picture;

private:
    struct Peer : public juce::ComponentPeer
    {
        Peer (RecordingWindow& w, int flags) : juce::ComponentPeer (w, flags), window (w) {}

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>& r, bool) override { bounds = r; }
        juce::Rectangle<int> getBounds() const override { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
        juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>& area) override { window.asked.push_back (area); }
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        RecordingWindow& window;
        juce::Rectangle<int> bounds;
    };

    juce::ComponentPeer* createNewPeer (int flags, void*) override { return new Peer (*this, flags); }
};

juce::Rectangle<int> inEditor (UI::Root& root, juce::Component& panel)
{
    return root.getLocalArea (&panel, panel.getLocalBounds());
}

// The free-running morph patch: its path moves the weights at control rate.
void selectMorph (OpenEditor& open)
{
    open.processor.selectPatch (std::max (0, Orb::Factory::indexOf ("Init Morph")));
}

// Frames of a running morph, each two blocks of audio and the ticks of 30 ms after them:
// what they asked to repaint.
std::vector<juce::Rectangle<int>> morphFrames (OpenEditor& open, RecordingWindow& window, int frames)
{
    std::vector<juce::Rectangle<int>> asked;
    for (int frame = 0; frame < frames; ++frame)
    {
        open.play ({}, 2);
        const auto now = window.askedWithin (30);
        asked.insert (asked.end(), now.begin(), now.end());
    }
    return asked;
}

std::string describe (const std::vector<juce::Rectangle<int>>& areas)
{
    std::string text;
    for (const auto& r : areas)
        text += r.toString().toStdString() + "; ";
    return text;
}

TEST (EditorRepaints, AnIdleEditorAsksOnlyForTheMatrixDotsThatMove)
{
    OpenEditor open;
    open.processor.selectPatch (0);
    open.play ({}, 8);
    RecordingWindow window (*open.editor);
    window.askedWithin (700); // every panel's first ticks, the top bar's at 4 Hz

    const auto asked = window.askedWithin (500);
    const auto matrix = inEditor (open.root(), open.root().matrix);
    ASSERT_FALSE (asked.empty()) << "the dots on the output wire move";
    for (const auto& r : asked)
    {
        EXPECT_TRUE (matrix.contains (r)) << r.toString() << " outside the matrix";
        // A dot's path over a tick or two, longer when a slow build makes the ticks late;
        // a block's halo or the chips' band would be larger.
        EXPECT_LE (r.getWidth() * r.getHeight(), 4000) << r.toString() << " larger than a moving dot";
    }
}

TEST (EditorRepaints, TheScopeRepaintsWhileItsTraceMovesAndNotOnceItIsSilent)
{
    OpenEditor open;
    open.processor.selectPatch (0);
    RecordingWindow window (*open.editor);
    const auto scope = inEditor (open.root(), open.root().outputPanel).withTrimmedRight (200);
    auto onScope = [&scope] (const std::vector<juce::Rectangle<int>>& asked)
    {
        return std::count_if (asked.begin(), asked.end(), [&scope] (const auto& r) { return r.intersects (scope); });
    };

    open.play ({ 60, 64 }, 20);
    window.askedWithin (100);
    int moving = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        open.play ({}, 3);
        moving += onScope (window.askedWithin (60)) > 0 ? 1 : 0;
    }
    EXPECT_GE (moving, 4) << "a held chord's trace moves";

    juce::MidiBuffer off;
    off.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    juce::AudioBuffer<float> buffer (2, open.block);
    open.processor.processBlock (buffer, off);
    open.play ({}, 2000); // some 20 s: the tails and the DC blocker die away
    window.askedWithin (200);
    const auto silent = window.askedWithin (400);
    EXPECT_EQ (onScope (silent), 0) << describe (silent);
}

TEST (EditorRepaints, AMovingMorphRepaintsChipsHalosAndThePadDotButKeepsTheStillPictures)
{
    OpenEditor open;
    selectMorph (open);
    RecordingWindow window (*open.editor);
    open.play ({}, 8);
    window.askedWithin (200);
    auto& matrix = open.root().matrix;
    const int still = matrix.stillBuilds(), wires = matrix.wireBuilds(), under = matrix.underBuilds();

    const auto pad = inEditor (open.root(), open.root().morphPanel.pad);
    const auto asked = morphFrames (open, window, 25);

    EXPECT_EQ (matrix.stillBuilds(), still) << "chips and blocks keep their still pictures";
    EXPECT_EQ (matrix.wireBuilds(), wires);
    EXPECT_GT (matrix.underBuilds(), under) << "the background's tint follows the colour";

    const auto chips = inEditor (open.root(), matrix).withTrimmedTop (350).withTrimmedBottom (60);
    EXPECT_TRUE (std::any_of (asked.begin(), asked.end(), [&] (const auto& r) { return r.intersects (chips); }))
        << "the chips' bars follow the weights";
    for (const auto& r : asked)
        if (r.intersects (pad))
            EXPECT_LE (r.getWidth() * r.getHeight(), 20 * 20) << r.toString() << ": the pad repaints only around its dot";
}

TEST (EditorRepaints, AChipsPercentageIsRepaintedWhenItsTextChangesThoughItsBarDoesNot)
{
    // Shares of 0.3345 and 0.3355 fill the same 47 of chip A's 141 pixels, but read 33 and 34 %.
    OpenEditor open;
    open.processor.selectPatch (0);
    RecordingWindow window (*open.editor);
    auto& display = open.processor.engine.display;
    auto share = [&display] (float a)
    {
        display.weights[0].store (std::sqrt (a));
        display.weights[1].store (std::sqrt (1.0f - a));
        display.weights[2].store (0.0f);
        display.weights[3].store (0.0f);
        display.morphLive.store (true);
    };
    share (0.3345f);
    window.askedWithin (300);
    share (0.3355f);
    const auto asked = window.askedWithin (100);

    const auto matrix = inEditor (open.root(), open.root().matrix);
    const juce::Rectangle<int> text (matrix.getX() + 20 + 86, matrix.getY() + 423, 54, 26);
    EXPECT_TRUE (std::any_of (asked.begin(), asked.end(), [&] (const auto& r) { return r.contains (text); })) << describe (asked);
}

TEST (EditorRepaints, AfterAMorphTheWindowShowsWhatAWholePaintShowsButForTheMovingDots)
{
    // Painted only where each tick asked, the window must end up as painted whole: no halo,
    // chip, edge, tint, bar or dot left behind, nor the backdrop between the panels and in
    // their corners. Only the flow dots move on with the clock. Outputs of far-apart colours
    // swing the current colour, and with it the backdrop's tint, widely.
    for (const float scale : { 1.0f, 1.3375f })
    {
        SCOPED_TRACE (scale);
        OpenEditor open;
        selectMorph (open);
        open.processor.layout.colour = { juce::Colour (0xffff3020), juce::Colour (0xff2040ff), juce::Colour (0xff20ff40),
                                         juce::Colour (0xffffe020) };
        open.processor.layoutChanged();
        // At a scale that leaves the panels' edges part-covered, those show the backdrop too.
        open.editor->setSize (juce::roundToInt (1280.0f * scale), juce::roundToInt (800.0f * scale));
        RecordingWindow window (*open.editor);
        open.play ({}, 8);
        window.askedWithin (700);
        morphFrames (open, window, 30);
        // The engine stands still: the last changes, the top bar's too, and the backdrop once
        // its tint has rested for a tick of its timer.
        window.askedWithin (800);

        const auto whole = window.paintedWhole();
        auto& root = open.root();
        auto& matrix = root.matrix;
        std::vector<juce::Path> wires;
        const auto& layout = open.processor.layout;
        for (const auto& l : layout.link)
            if (l.used)
                wires.push_back (matrix.linkPath (l.from, l.to));
        for (int s = 0; s < Orb::Layout::numInsts; ++s)
            if (layout.inst[(size_t) s].used && layout.inst[(size_t) s].out >= 0)
                wires.push_back (matrix.outPath (s));
        for (int input = 0; input < 4; ++input)
            for (int dest = 0; dest < 4; ++dest)
            {
                wires.push_back (UI::Matrix::ringInPath (input, dest, false));
                wires.push_back (UI::Matrix::ringInPath (input, dest, true));
            }
        // Where the dots may be: a mask of everything within 6 pixels of a wire.
        const auto offset = inEditor (root, matrix).getPosition().toFloat();
        juce::Image nearWires (juce::Image::SingleChannel, whole.getWidth(), whole.getHeight(), true);
        {
            juce::Graphics g (nearWires);
            g.setColour (juce::Colours::white);
            for (const auto& w : wires)
                g.strokePath (w, juce::PathStrokeType (12.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                              juce::AffineTransform::translation (offset).scaled (scale));
        }
        auto nearAWire = [&] (juce::Point<int> p) { return nearWires.getPixelAt (p.x, p.y).getAlpha() > 0; };

        // A shape cut by the edge of a repainted area may be smoothed a little differently
        // there; anything left stale would differ over a whole area.
        int off = 0, far = 0;
        std::string seen;
        for (int y = 0; y < whole.getHeight(); ++y)
            for (int x = 0; x < whole.getWidth(); ++x)
            {
                const auto a = whole.getPixelAt (x, y), b = window.picture.getPixelAt (x, y);
                if (TestSupport::near (a, b, 2) || nearAWire ({ x, y }))
                    continue;
                far += TestSupport::near (a, b, 8) ? 0 : 1;
                if (off++ < 10)
                    seen += std::to_string (x) + "," + std::to_string (y) + " " + TestSupport::hex (a) + " against " + TestSupport::hex (b) + "; ";
            }
        EXPECT_LE (off, 20) << seen;
        EXPECT_EQ (far, 0) << seen;
    }
}
} // namespace
