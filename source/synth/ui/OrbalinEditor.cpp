#include "synth/ui/OrbalinEditor.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/Theme.h"

using Orb::UI::Root;

OrbalinEditor::OrbalinEditor (OrbalinProcessor& p)
    : juce::AudioProcessorEditor (p),
      root (p, [this] (float scale)
            {
                setSize (juce::roundToInt ((float) Root::designWidth * scale),
                         juce::roundToInt ((float) Root::designHeight * scale));
            })
{
    addAndMakeVisible (root);

    setResizable (true, true);
    setResizeLimits (960, 600, 2560, 1600);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio (1.6);

    setSize (Root::designWidth, Root::designHeight);
}

OrbalinEditor::~OrbalinEditor()
{
    // A host tells the processor first; an owner that simply deletes the editor does not.
    processor.editorBeingDeleted (this);
}

void OrbalinEditor::paint (juce::Graphics& g)
{
    g.fillAll (Orb::UI::Theme::bg);
}

void OrbalinEditor::resized()
{
    root.setTopLeftPosition (0, 0);
    root.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) Root::designWidth));
}

std::vector<std::pair<juce::String, juce::Image>> OrbalinEditor::snapshotPages()
{
    std::vector<std::pair<juce::String, juce::Image>> pages;

    auto snap = [this, &pages] (const juce::String& name)
    {
        pages.emplace_back (name, root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f));
    };

    root.state.select ({});
    snap ("start");

    // The morph panel's other control sets, each with the morph settings it needs for a moment.
    {
        auto& morph = root.morphPanel;
        auto& p = root.state.processor;
        const auto id = [] (const char* name) { return Orb::ParamId::morph (name); };
        const float mode = p.getParam (id ("mode")), pmode = p.getParam (id ("pmode")), sync = p.getParam (id ("sync"));
        const auto padMode = morph.pad.mode;
        auto set = [&] (float newMode, float newPmode, float newSync, juce::Button& button)
        {
            p.setParam (id ("mode"), newMode);
            p.setParam (id ("pmode"), newPmode);
            p.setParam (id ("sync"), newSync);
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
        set (mode, pmode, sync, padMode == Mode::Edit ? morph.editButton
                                : padMode == Mode::Record ? morph.recordButton : morph.playButton);
    }

    root.state.select ({});
    return pages;
}
