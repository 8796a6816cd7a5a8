#pragma once

#include "synth/Factory.h"
#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"

#include "support/MessageLoop.h"

#include <vector>

namespace ProcessorTest
{
using TestSupport::pumpUntil;

/** One sine operator straight into path A: no filter, no ring, no morph path, a quiet master. */
inline void loneSine (OrbalinProcessor& p, float level = 0.3f)
{
    p.resetAllParams();
    p.layout = Orb::Layout();
    p.setParam (Orb::ParamId::op (0, "level"), level);
    p.setParam (Orb::ParamId::op (0, "vel"), 0.0f);
    p.setParam (Orb::ParamId::op (0, "a"), 0.001f);
    p.setParam (Orb::ParamId::op (0, "s"), 1.0f);
    p.setParam (Orb::ParamId::path (0, "ft"), 0.0f);
    p.setParam (Orb::ParamId::path (0, "aa"), 0.001f);
    p.setParam (Orb::ParamId::path (0, "as"), 1.0f);
    p.setParam (Orb::ParamId::path (0, "ar"), 0.01f);
    p.setParam (Orb::ParamId::ring ("on"), 0.0f);
    p.setParam (Orb::ParamId::morph ("pon"), 0.0f);
    p.setParam (Orb::ParamId::morph ("x"), 0.0f);
    p.setParam (Orb::ParamId::morph ("y"), 0.0f);
    p.setParam ("master", 0.1f);
    const int slot = p.placeInstance (0, 3, 4);
    p.layout.inst[(size_t) slot].out = 0;
    p.layoutChanged();
}

/** Renders one block of n samples with the given MIDI into a buffer of ch channels. */
inline juce::AudioBuffer<float> render (OrbalinProcessor& p, int n, juce::MidiBuffer midi = {}, int ch = 2)
{
    juce::AudioBuffer<float> buffer (ch, n);
    buffer.clear();
    p.processBlock (buffer, midi);
    return buffer;
}

inline juce::MidiBuffer single (const juce::MidiMessage& m, int position = 0)
{
    juce::MidiBuffer midi;
    midi.addEvent (m, position);
    return midi;
}

/** Every parameter's normalised value, in parameter order. */
inline std::vector<float> normalisedValues (const OrbalinProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back (param->getValue());
    return v;
}

inline float peakOf (const juce::AudioBuffer<float>& b, int channel, int from = 0, int to = -1)
{
    if (to < 0)
        to = b.getNumSamples();
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (b.getSample (channel, i)));
    return peak;
}
} // namespace ProcessorTest
