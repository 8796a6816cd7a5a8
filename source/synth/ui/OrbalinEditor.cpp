/*
 * Shows the plugin's whole interface as one root component that a transform enlarges to the
 * window. A scale passed to the callback given to the root goes to scaleWindow, which turns it
 * into pixels and has fittedToScreen trim them to the display. The new size then leads to resized,
 * which sets the transform and tells the top bar the scale reached. snapshotPages drives the same
 * live root through selections, tabs and parameter values to picture its pages, then puts the tabs
 * and parameters back.
 */
#include "synth/ui/OrbalinEditor.h"

#include "synth/ParamId.h"
#include "synth/Layout.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/Theme.h"

using Orb::UI::Root;

namespace
{
    constexpr int minWidth = 960, minHeight = 600, maxWidth = 2560, maxHeight = 1600;
    constexpr double aspect = 1.6;

    // The largest size of the editor's shape, at most wanted and never under the smallest,
    // with which the window holding the editor fits the user area of the display it is on.
    // An editor on no display keeps wanted.
    juce::Point<int> fittedToScreen (juce::Component& editor, juce::Point<int> wanted)
    {
        // Screen bounds and the enclosing window mean little until the editor is showing, so
        // nothing is measured before that.
        if (! editor.isShowing())
            return wanted;

        const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
        if (display == nullptr)
            return wanted;

        // Around the editor: its window's frame, and whatever a host's window shows beside it.
        auto* window = editor.getTopLevelComponent();
        juce::BorderSize<int> frame;
        if (auto* peer = window->getPeer())
            if (const auto size = peer->getFrameSizeIfPresent())
                frame = *size;

        const auto area = display->userArea;
        // What is left of the user area after the window's frame and the parts of the window
        // outside the editor. A 1000 pixel wide editor in a 1040 pixel window with 8 pixel
        // borders, on an area 1920 wide, has 1920 - 16 - 40 = 1864 to use.
        const int roomW = area.getWidth() - frame.getLeftAndRight() - (window->getWidth() - editor.getWidth());
        const int roomH = area.getHeight() - frame.getTopAndBottom() - (window->getHeight() - editor.getHeight());
        if (wanted.x <= roomW && wanted.y <= roomH)
            return wanted;

        // The tightest of three widths wins: the one wanted, the room's, and the one the room's
        // height allows at this ratio. With 1920 by 1200 wanted and 1440 by 860 of room, min
        // (1920, 1440, 1376) gives 1376 by 860. The lower limits come last, so a room under 960 by
        // 600 still yields 960 by 600.
        const int w = juce::jmax (minWidth, juce::jmin (wanted.x, roomW, (int) ((double) roomH * aspect)));
        return { w, juce::jmax (minHeight, juce::roundToInt ((double) w / aspect)) };
    }
}

OrbalinEditor::OrbalinEditor (OrbalinProcessor& p)
    : juce::AudioProcessorEditor (p),
      root (p, [this] (float scale) { scaleWindow (scale); })
{
    addAndMakeVisible (root);

    setResizable (true, true);
    // Both limits have the ratio fixed below (960 / 600 = 2560 / 1600 = 1.6), so limits and ratio
    // agree at either end. Change them together.
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (aspect);

    // Giving the editor its first size runs resized, which is where the root gets its first
    // transform.
    setSize (Root::designWidth, Root::designHeight);
}

OrbalinEditor::~OrbalinEditor()
{
    // A host tells the processor first; an owner that simply deletes the editor does not.
    processor.editorBeingDeleted (this);
}

void OrbalinEditor::paint (juce::Graphics& g)
{
    // The scaled root covers all but the pixels its edges may leave part-covered.
    g.excludeClipRegion (root.getBoundsInParent().reduced (1));
    g.fillAll (Orb::UI::Theme::bg);
}

void OrbalinEditor::resized()
{
    // The height is not looked at: the scale relies on the constrainer holding the window's shape.
    const float scale = (float) getWidth() / (float) Root::designWidth;
    root.setTopLeftPosition (0, 0);
    root.setTransform (juce::AffineTransform::scale (scale));
    root.topBar.showWindowScale (scale);
}

void OrbalinEditor::scaleWindow (float scale)
{
    const auto size = fittedToScreen (*this, { juce::roundToInt ((float) Root::designWidth * scale),
                                               juce::roundToInt ((float) Root::designHeight * scale) });
    setSize (size.x, size.y);
}

std::vector<std::pair<juce::String, juce::Image>> OrbalinEditor::snapshotPages()
{
    std::vector<std::pair<juce::String, juce::Image>> pages;

    auto snap = [this, &pages] (const juce::String& name)
    {
        // Drawn in the root's own coordinates at scale 1, so the window's current scale does not
        // change the size of the pictures.
        pages.emplace_back (name, root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f));
    };

    root.state.select ({});
    snap ("start");

    using Kind = Orb::UI::Selection::Kind;
    auto& layout = root.state.processor.layout;
    auto& details = root.details;
    // A copy, not a reference, so that the tabs as they were on entry can be put back after the
    // loops below have switched them.
    const auto tabs = Orb::UI::Details::rememberedTabs();

    // Lowest used slot that accepts approves, or -1. Callers skip their picture on -1, so the list
    // returned is shorter for a layout without a clone, an output wire or any block.
    auto firstSlot = [&layout] (auto&& accepts)
    {
        for (int i = 0; i < Orb::Layout::numInsts; ++i)
            if (layout.inst[(size_t) i].used && accepts (i))
                return i;
        return -1;
    };

    if (const int slot = firstSlot ([&layout] (int i) { return layout.isClone (i); }); slot >= 0)
    {
        root.state.select ({ Kind::Inst, slot });
        snap ("operator_clone");
    }

    for (int k = 0; k < Orb::Layout::numLinks; ++k)
        if (layout.link[(size_t) k].used)
        {
            root.state.select ({ Kind::Link, k });
            snap ("link");
            break;
        }

    if (const int slot = firstSlot ([&layout] (int i) { return layout.inst[(size_t) i].out >= 0; }); slot >= 0)
    {
        root.state.select ({ Kind::OutWire, slot });
        snap ("output_wire");
    }

    const char* const outputTabs[] = { "filter", "envelopes", "lfo1", "lfo2", "effects" };
    for (int tab = 0; tab < 5; ++tab)
    {
        root.state.select ({ Kind::Output, 0 });
        details.showTab (tab);
        snap (juce::String ("output_A_") + outputTabs[tab]);
    }
    // Index 2 is path C counting from A = 0, and tab 4 is "effects" in outputTabs above.
    root.state.select ({ Kind::Output, 2 });
    details.showTab (4);
    snap ("output_C_effects");

    const char* const ringTabs[] = { "inputs", "filter", "envelopes", "lfo1" };
    for (int tab = 0; tab < 4; ++tab)
    {
        root.state.select ({ Kind::Ring, 0 });
        details.showTab (tab);
        snap (juce::String ("ring_") + ringTabs[tab]);
    }

    root.state.select ({ Kind::MatrixLfo, 0 });
    snap ("matrix_lfo");

    if (const int slot = firstSlot ([] (int) { return true; }); slot >= 0)
    {
        // The type is set before the block is selected, so that each page is built for its type.
        const auto typeId = Orb::ParamId::op (layout.inst[(size_t) slot].def, "type");
        // The parameter belongs to the operator's definition, not to the one block, so every block
        // of that definition takes on the four types until the old value is written back after the
        // loop.
        const float type = root.state.processor.getParam (typeId);
        const char* const typeNames[] = { "wave", "wavefilter", "pluck", "modal" };
        for (int t = 0; t < 4; ++t)
        {
            root.state.processor.setParam (typeId, (float) t);
            root.state.select ({ Kind::Inst, slot });
            snap (juce::String ("operator_type_") + typeNames[t]);
        }
        root.state.processor.setParam (typeId, type);
    }

    // Beyond the inspector's pages: the matrix with its first block, then its first link, selected.
    if (const int slot = firstSlot ([] (int) { return true; }); slot >= 0)
    {
        root.state.select ({ Kind::Inst, slot });
        snap ("matrix_block");
    }
    for (int k = 0; k < Orb::Layout::numLinks; ++k)
        if (layout.link[(size_t) k].used)
        {
            root.state.select ({ Kind::Link, k });
            snap ("matrix_link");
            break;
        }

    // The morph panel's other control sets, each with the morph settings it needs for a moment.
    {
        auto& morph = root.morphPanel;
        auto& p = root.state.processor;
        const auto id = [] (const char* name) { return Orb::ParamId::morph (name); };
        const float mode = p.getParam (id ("mode")), pmode = p.getParam (id ("pmode")), sync = p.getParam (id ("sync"));
        const auto padMode = morph.pad.mode;
        // Parameters are written before the button's handler runs, so the handler and
        // updateVisibility both see the new values.
        auto set = [&] (float newMode, float newPmode, float newSync, juce::Button& button)
        {
            p.setParam (id ("mode"), newMode);
            p.setParam (id ("pmode"), newPmode);
            p.setParam (id ("sync"), newSync);
            // Calling the handler directly takes effect before the next snapshot, where
            // triggerClick would only post a message. The button must have a handler, as calling
            // an empty std::function throws.
            button.onClick();
            morph.updateVisibility();
        };
        set (0.0f, 0.0f, sync, morph.editButton);
        snap ("morph_edit_envelope");
        set (0.0f, 1.0f, 0.0f, morph.recordButton);
        snap ("morph_record_cycle");
        set (1.0f, pmode, sync, morph.playButton);
        snap ("morph_scan");

        using Mode = Orb::UI::MorphPad::Mode;
        // The pad's mode is held by the pad and not by these parameters, so it is restored through
        // the button that stands for it; a mode other than Edit or Record goes to the play button.
        set (mode, pmode, sync, padMode == Mode::Edit ? morph.editButton
                                : padMode == Mode::Record ? morph.recordButton : morph.playButton);
    }

    Orb::UI::Details::rememberedTabs() = tabs;
    // The selection ends empty, whatever was selected on entry.
    root.state.select ({});
    return pages;
}
