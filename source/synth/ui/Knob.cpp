#include "synth/ui/Knob.h"

#include "synth/PluginProcessor.h"
#include "synth/ui/Theme.h"

namespace Orb::UI
{

namespace
{
    constexpr int textStrip = 26;
    constexpr int valueRow = 13;
}

Knob::Knob (OrbalinProcessor& processor, const juce::String& parameterId, const juce::String& labelText)
    : parameter (processor.params.getParameter (parameterId)),
      label (labelText)
{
    // 270 degrees, from about seven o'clock clockwise to about five o'clock.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setMouseDragSensitivity (180);
    slider.setVelocityBasedMode (false);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.onValueChange = [this] { repaint(); };
    addAndMakeVisible (slider);

    if (parameter == nullptr)
    {
        // Nothing to control: the face stays still and the value text empty.
        slider.setEnabled (false);
        return;
    }

    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.params, parameterId, slider);
    // The attachment opens and closes the gesture as the drag starts and ends; these run after it.
    slider.onDragStart = [this] { dragging = true; };
    slider.onDragEnd = [this] { dragging = false; };
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    setTooltip (parameter->getName (64));
}

Knob::~Knob()
{
    // A knob that goes while it is dragged (its page rebuilt, the editor closed) gets no
    // mouse-up: its gesture ends here, or the next one on the parameter would open inside it.
    slider.onDragStart = nullptr;
    slider.onDragEnd = nullptr;
    if (dragging)
        parameter->endChangeGesture();
}

void Knob::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    slider.setTooltip (text);
}

void Knob::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = h - juce::jmin (h, textStrip);
    const int s = juce::jmax (0, juce::jmin (w, t));
    slider.setBounds (w / 2 - s / 2, t / 2 - s / 2, s, s);
}

void Knob::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int sh = juce::jmin (h, textStrip);
    const int top = h - sh;
    const int vh = juce::jmin (sh, valueRow);

    g.setColour (Theme::text);
    g.setFont (Theme::font (11.5f, true));
    g.drawText (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String(),
                0, top, w, vh, juce::Justification::centred, true);

    g.setColour (Theme::muted);
    g.setFont (Theme::font (10.5f, false));
    g.drawText (label, 0, top + vh, w, sh - vh, juce::Justification::centred, true);
}

} // namespace Orb::UI
