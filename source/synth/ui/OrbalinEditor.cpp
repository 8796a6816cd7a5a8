#include "synth/ui/OrbalinEditor.h"

#include "synth/Layout.h"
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

    // The matrix with its first block, then its first link, selected.
    const auto& layout = root.state.processor.layout;
    for (int s = 0; s < Orb::Layout::numInsts; ++s)
        if (layout.inst[(size_t) s].used)
        {
            root.state.select ({ Orb::UI::Selection::Kind::Inst, s });
            snap ("matrix-block");
            break;
        }
    for (int l = 0; l < Orb::Layout::numLinks; ++l)
        if (layout.link[(size_t) l].used)
        {
            root.state.select ({ Orb::UI::Selection::Kind::Link, l });
            snap ("matrix-link");
            break;
        }

    root.state.select ({});
    return pages;
}
