/*
 * Lays out a combo box under an optional label and, when bound, ties it to a parameter. The bound
 * constructor delegates to the plain one, then fills the box and attaches it.
 */
#include "synth/ui/Choice.h"

#include "synth/PluginProcessor.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{

Choice::Choice (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& labelText)
    : Choice (labelText)
{
    auto* parameter = processor.params.getParameter (parameterId);

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        box.addItemList (choice->choices, 1);

    // The items must be in the box by now, since the attachment selects the parameter's current
    // value as it is made.
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.params, parameterId, box);
}

Choice::Choice (const juce::String& labelText)
    : label (labelText)
{
    addAndMakeVisible (box);
}

Choice::~Choice() = default;

void Choice::resized()
{
    auto r = getLocalBounds();

    if (label.isNotEmpty())
        r.removeFromTop (juce::jmin (r.getHeight(), 15));

    // With a label and a height of 60, 45 remain, so the box is 26 high at y = 15 + 9 = 24.
    const int d = juce::jmin (r.getHeight(), 26);
    box.setBounds (r.getX(), r.getY() + (r.getHeight() - d) / 2, r.getWidth(), d);
}

void Choice::paint (juce::Graphics& g)
{
    if (label.isEmpty())
        return;

    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.5f, false));
    g.drawText (label, 0, 0, getWidth(), juce::jmin (getHeight(), 14), juce::Justification::centredLeft, true);
}

} // namespace Orb::UI
