// The editor shell: how a host makes and drops it, the design space and its scaling,
// the panels' places, the shared selection and the derived weights and colour.
#include "EditorTestKit.h"
#include "support/CapturedStderr.h"

#include "synth/ParamId.h"
#include "synth/ui/Theme.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace EditorTestKit;
namespace UI = Orb::UI;
using Kind = UI::Selection::Kind;

namespace
{
// The processor must survive its editor being closed and made anew, as a host does when its
// plug-in window is shut and reopened. Messages are pumped after each step, so that work an editor
// has queued runs both while it lives and after it has gone.
TEST (EditorLifecycle, TheProcessorMakesAnEditorAHostCanCloseAndOpenAgain)
{
    OrbalinProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.hasEditor());

    // The caller owns the returned editor, hence the unique_ptr. The processor keeps only a plain
    // pointer to it, which must be null again once the editor is deleted.
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<OrbalinEditor*> (first.get()), nullptr);
    EXPECT_EQ (processor.getActiveEditor(), first.get());
    // While an editor is open this call hands back the same object. The result is compared and not
    // put in a second unique_ptr, which would delete the editor twice.
    EXPECT_EQ (processor.createEditorIfNeeded(), first.get());
    first = nullptr;
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
    pumpMessages (60); // timers and change messages of the editor that went

    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditorIfNeeded());
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second.get(), first.get());
    pumpMessages (60);
    // A patch change while the second editor is open drives its updates, which shows that the
    // reopened editor still follows the processor.
    processor.selectPatch (3);
    pumpMessages (60);
    second = nullptr;
    pumpMessages (60);
}

// createEditor makes an editor without recording it as the processor's active one, unlike
// createEditorIfNeeded. The editor must work by that route too while blocks are processed.
TEST (EditorLifecycle, AnEditorMadeDirectlyWorksWhileItsProcessorPlays)
{
    OrbalinProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Twenty blocks of 256 samples are 5120 samples, about 116 ms at 44.1 kHz. Audio and messages
    // take turns on this one thread. The note-on is sent once, in the first block, as the MIDI
    // buffer is cleared after each call.
    for (int i = 0; i < 20; ++i)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
        pumpMessages (5);
    }
    editor = nullptr;
}

// A host records automation between the begin and end of a gesture, so an editor closed in
// mid-drag must still send the end. Otherwise the parameter would stay held in the host.
TEST (EditorLifecycle, ADragCutShortByClosingTheEditorEndsItsGesture)
{
    struct Case
    {
        const char* what;
        std::vector<juce::String> parameters;
        // The control is looked up through a function, not stored as a reference, because the case
        // needs it twice: in the editor that is closed and in the one opened after it.
        std::function<juce::Component& (UI::Root&)> control;
    };
    const Case cases[] = {
        { "the Master knob", { "master" }, [] (UI::Root& r) -> juce::Component& { return r.outputPanel.master.slider; } },
        { "the morph pad", { Orb::ParamId::morph ("x"), Orb::ParamId::morph ("y") },
          [] (UI::Root& r) -> juce::Component& { return r.morphPanel.pad; } },
    };
    for (const auto& c : cases)
    {
        OpenEditor open;
        // The counters watch the processor's parameters, not the editor's controls, so one counter
        // records both editors in turn. They are declared after open and so are destroyed before
        // the processor they refer to.
        std::vector<std::unique_ptr<GestureCount>> gestures;
        for (const auto& id : c.parameters)
            gestures.push_back (std::make_unique<GestureCount> (*open.processor.params.getParameter (id)));
        TestSupport::CapturedStderr assertions;

        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
        auto& first = c.control (open.root());
        const auto from = first.getLocalBounds().getCentre().toFloat();
        // Press and move, but no mouseUp: the drag is still under way when the editor is deleted
        // two lines below. The offset is 10 to the right and 20 up, so both axes of the pad move.
        first.mouseDown (mouseEvent (first, from, held));
        first.mouseDrag (mouseEvent (first, from.translated (10.0f, -20.0f), held, 1, from, true));
        open.editor = nullptr;
        // Plus is a gesture's begin and minus its end. A lone plus would mean the gesture was left
        // open, and a second minus that it was ended twice.
        for (const auto& g : gestures)
            EXPECT_EQ (g->order, juce::String ("+-")) << c.what << ": the gesture ends with the editor";

        // A host opens the editor again and the control is dragged once more.
        open.editor.reset (dynamic_cast<OrbalinEditor*> (open.processor.createEditorIfNeeded()));
        ASSERT_NE (open.editor, nullptr);
        auto& second = c.control (open.root());
        // A whole drag adds one more pair to the same counters, giving +-+-. This shows that the
        // first drag left nothing behind to block or double the next gesture.
        drag (second, from, from.translated (-10.0f, 20.0f));
        for (const auto& g : gestures)
            EXPECT_EQ (g->order, juce::String ("+-+-")) << c.what;
        EXPECT_EQ (assertions.assertionFailures().joinIntoString ("\n"), juce::String()) << c.what;
    }
}

// The two references point into open, so open must stay the first member. A test that closed the
// editor would leave both of them dangling.
class Shell : public ::testing::Test
{
protected:
    OpenEditor open;
    OrbalinEditor& editor = *open.editor;
    UI::Root& root = open.root();
};

// The root keeps its 1280 by 800 bounds for good. A window size is reached by a transform on the
// root alone, so no panel needs to know the scale.
TEST_F (Shell, TheRootIsLaidOutOnceIn1280By800AndScaledByOneTransform)
{
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 800);
    EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 1280, 800));
    EXPECT_EQ (root.getParentComponent(), &editor);
    EXPECT_TRUE (root.isVisible());
    EXPECT_TRUE (root.getTransform().isIdentity());
    EXPECT_EQ (&root.getLookAndFeel(), &root.look);
    // A component without a look of its own takes its parent's, so a knob deep in the tree finding
    // root.look shows that the look set on the root reaches down to it.
    EXPECT_EQ (&root.outputPanel.master.getLookAndFeel(), &root.look);

    struct Case { float scale; int w, h; };
    for (const auto& c : { Case { 0.75f, 960, 600 }, Case { 2.0f, 2560, 1600 }, Case { 1.25f, 1600, 1000 } })
    {
        // The callback is called directly, without the size box. The window becomes 1280 by 800
        // times the scale: 1.25 gives 1600 by 1000.
        root.topBar.onWindowScale (c.scale);
        EXPECT_EQ (editor.getWidth(), c.w) << c.scale;
        EXPECT_EQ (editor.getHeight(), c.h) << c.scale;
        EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (0, 0, 1280, 800)) << c.scale;
        EXPECT_FLOAT_EQ (root.getTransform().mat00, c.scale);
        EXPECT_FLOAT_EQ (root.getTransform().mat11, c.scale);
        // The panels keep their design places whatever the scale.
        EXPECT_EQ (root.outputPanel.getBounds(), juce::Rectangle<int> (784, 596, 484, 196)) << c.scale;
    }
}

TEST_F (Shell, TheWindowResizesFrom960By600To2560By1600AtAnAspectOf1Point6)
{
    EXPECT_TRUE (editor.isResizable());
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 960);
    EXPECT_EQ (constrainer->getMinimumHeight(), 600);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2560);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1600);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.6);

    // A corner drag goes through the constrainer: too small, and off the aspect.
    juce::Rectangle<int> bounds (0, 0, 500, 500);
    // The last four flags name the edges being dragged: top, left, bottom, right. Here it is the
    // bottom right corner. 500 by 500 is under both minimums and square, and must come out as 960
    // by 600, which is 1.6 again.
    constrainer->checkBounds (bounds, editor.getBounds(), { 0, 0, 4000, 4000 }, false, false, true, true);
    EXPECT_EQ (bounds.getWidth(), 960);
    EXPECT_EQ (bounds.getHeight(), 600);

    // setSize does not pass through the constrainer, so the editor derives the scale from its new
    // size: 1440 / 1280 = 1.125.
    editor.setSize (1440, 900);
    EXPECT_FLOAT_EQ (root.getTransform().mat00, 1.125f);
}

// The panels stand 12 apart: the palette ends at 12 + 96 = 108 and the matrix starts at 120.
// Moving or widening one means adjusting its neighbours here as well.
TEST_F (Shell, EachPanelHasItsPlaceInTheDesignSpace)
{
    struct Case { const char* name; juce::Component& panel; juce::Rectangle<int> bounds; };
    const Case cases[] = {
        { "top bar", root.topBar, { 0, 0, 1280, 48 } },
        { "palette", root.palette, { 12, 60, 96, 524 } },
        { "matrix", root.matrix, { 120, 60, 640, 524 } },
        { "inspector", root.details, { 772, 60, 496, 524 } },
        { "morph panel", root.morphPanel, { 12, 596, 760, 196 } },
        { "output panel", root.outputPanel, { 784, 596, 484, 196 } },
    };
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        EXPECT_EQ (cases[i].panel.getBounds(), cases[i].bounds) << cases[i].name;
        EXPECT_TRUE (cases[i].panel.isVisible()) << cases[i].name;
        // The table's order is the child order too. Later children are painted over earlier ones,
        // so adding a child among the panels shifts these indices.
        EXPECT_EQ (root.getIndexOfChildComponent (&cases[i].panel), i) << cases[i].name;
    }
}

TEST_F (Shell, SelectingRunsEveryListenerInOrderEvenForTheSameSelection)
{
    auto& state = open.state();
    EXPECT_EQ (state.selection, UI::Selection {});
    EXPECT_EQ (state.selection.index, -1);
    ASSERT_EQ (state.listeners.size(), 2u); // the inspector's rebuild, then the top bar's re-layout

    std::vector<UI::Selection> seen;
    juce::String nameWhenCalled;
    state.listeners.push_back ([&]
    {
        seen.push_back (state.selection);
        nameWhenCalled = root.topBar.patchButton.getButtonText();
    });

    // The name is changed behind the editor's back, so the button shows it only once the top bar
    // lays itself out again. The listener added above runs last and must already see it.
    open.processor.layout.name = "Renamed";
    state.select ({ Kind::Inst, 3 });
    // Selecting the same block again is not skipped: listeners use the call as a sign to refresh,
    // not only as news of a change.
    state.select ({ Kind::Inst, 3 });
    state.select ({});
    EXPECT_EQ (seen, (std::vector<UI::Selection> { { Kind::Inst, 3 }, { Kind::Inst, 3 }, {} }));
    // The top bar re-laid itself out before the later listener ran.
    EXPECT_EQ (nameWhenCalled, "Renamed");
}

// XY mode at (0, 0) gives path 0 the whole weight, so the current colour is simply colour[0] and
// the expected glow can be worked out by hand.
TEST_F (Shell, TheRootPaintsTheBackgroundWithAGlowOfTheCurrentColour)
{
    auto& p = open.processor;
    p.setParam (Orb::ParamId::morph ("mode"), 0.0f);
    p.setParam (Orb::ParamId::morph ("x"), 0.0f);
    p.setParam (Orb::ParamId::morph ("y"), 0.0f);
    const auto image = open.snapshot();

    // The current colour lies over the background at 0.07 at the glow's centre (under the
    // matrix), fading with the distance: in the gap right of the matrix a third of the way out.
    const float reach = juce::Point<float> (440, 320).getDistanceFrom ({ 1280, 800 });
    // The reach is about 967 and the sample point is 326 from the centre, so the share is about
    // 0.66 and the glow's opacity there about 0.046. At x 766 the point lies between the matrix,
    // ending at 760, and the inspector, starting at 772.
    const float share = 1.0f - juce::Point<float> (440, 320).getDistanceFrom ({ 766, 320 }) / reach;
    EXPECT_COLOUR_NEAR (pixel (image, 766, 320), TestSupport::over (UI::Theme::bg, p.layout.colour[0], 0.07f * share), 2);
    // Towards the far corner it fades to the background.
    EXPECT_COLOUR_NEAR (pixel (image, 1275, 797), UI::Theme::bg, 2);
}

//==============================================================================
class Weights : public ::testing::Test
{
protected:
    OrbalinProcessor processor;
    // The state is built straight on a processor, with no editor. It keeps working from that
    // processor, so it must be declared after it.
    UI::EditorState state { processor };

    // Sets the mode along with the position, since x and y count only in XY mode. The scan helper
    // does the same for its own mode.
    void xy (float x, float y)
    {
        processor.setParam (Orb::ParamId::morph ("mode"), 0.0f);
        processor.setParam (Orb::ParamId::morph ("x"), x);
        processor.setParam (Orb::ParamId::morph ("y"), y);
    }

    void scan (float s)
    {
        processor.setParam (Orb::ParamId::morph ("mode"), 1.0f);
        processor.setParam (Orb::ParamId::morph ("scan"), s);
    }

    static void expectWeights (const std::array<float, 4>& got, const std::array<float, 4>& expected)
    {
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR (got[k], expected[k], 1.0e-5f) << "path " << k;
    }
};

// The areas are (1-x)(1-y), x(1-y), (1-x)y and xy for paths 0 to 3. At (1, 0.25) they are 0, 0.75,
// 0 and 0.25, and their roots are the weights. The squares of the weights thus add up to 1
// wherever the point lies.
TEST_F (Weights, XYModeWeighsTheFourCornersByTheSquareRootOfTheirAreas)
{
    xy (0.5f, 0.5f);
    expectWeights (state.weights(), { 0.5f, 0.5f, 0.5f, 0.5f });
    const auto& c = processor.layout.colour;
    // Colours are blended by power share, not by weight: a weight of 0.5 squared is 0.25 for each
    // path.
    const float quarter[] = { 0.25f, 0.25f, 0.25f, 0.25f };
    EXPECT_EQ (state.currentColour(), UI::blendOklab (c.data(), quarter, 4));

    xy (0.0f, 0.0f);
    expectWeights (state.weights(), { 1.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_COLOUR_NEAR (state.currentColour(), c[0], 1);

    xy (1.0f, 0.25f);
    expectWeights (state.weights(), { 0.0f, std::sqrt (0.75f), 0.0f, 0.5f });
}

TEST_F (Weights, ScanModeGivesNeighbouringPathsACosineWeight)
{
    // 1.5 is half way from path 1 to path 2, so each gets cos (0.5 * pi / 2), about 0.707.
    // Squared, that is half the power each.
    scan (1.5f);
    const float c = std::cos (juce::MathConstants<float>::pi / 4.0f);
    expectWeights (state.weights(), { 0.0f, c, c, 0.0f });
    expectWeights (UI::powerShares (state.weights()), { 0.0f, 0.5f, 0.5f, 0.0f });

    // The top of the range has no next path to fade to, so the last one must get the full weight
    // alone.
    scan (3.0f);
    expectWeights (state.weights(), { 0.0f, 0.0f, 0.0f, 1.0f });
    EXPECT_COLOUR_NEAR (state.currentColour(), processor.layout.colour[3], 1);

    scan (0.0f);
    expectWeights (state.weights(), { 1.0f, 0.0f, 0.0f, 0.0f });
}

// The live weights are passed on as they are, not normalised: the squares of these four add up to
// 0.95. The values are stored before the flag that makes them count, and clearing the flag brings
// the parameters back although the stored values remain.
TEST_F (Weights, LiveMorphValuesOfTheEngineWinOverTheParameters)
{
    xy (0.0f, 0.0f);
    auto& display = processor.engine.display;
    const float live[] = { 0.1f, 0.2f, 0.3f, 0.9f };
    for (int k = 0; k < 4; ++k)
        display.weights[k].store (live[k]);
    display.morphLive.store (true);
    expectWeights (state.weights(), { 0.1f, 0.2f, 0.3f, 0.9f });

    display.morphLive.store (false);
    expectWeights (state.weights(), { 1.0f, 0.0f, 0.0f, 0.0f });
}

TEST_F (Weights, SilentWeightsLeaveTheSharesAsTheyAre)
{
    expectWeights (UI::powerShares ({ 0.0f, 0.0f, 0.0f, 0.0f }), { 0.0f, 0.0f, 0.0f, 0.0f });
    expectWeights (UI::powerShares ({ 0.0005f, 0.0f, 0.0f, 0.0f }), { 0.00000025f, 0.0f, 0.0f, 0.0f });
    expectWeights (UI::powerShares ({ 2.0f, 0.0f, 0.0f, 2.0f }), { 0.5f, 0.0f, 0.0f, 0.5f });
}
} // namespace
