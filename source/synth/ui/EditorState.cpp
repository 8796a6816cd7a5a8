/*
 * Holds the shared selection and works out the displayed morph weights and colour. The weights
 * come from the engine or the parameters; their squares become the shares by which the four path
 * colours are blended.
 */
#include "synth/ui/EditorState.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{

EditorState::EditorState (OrbalinProcessor& p) : processor (p) {}

void EditorState::select (Selection s)
{
    selection = s;

    for (auto& listener : listeners)
        listener();
}

std::array<float, 4> EditorState::weights() const
{
    const auto& display = processor.engine.display;
    std::array<float, 4> w {};

    if (display.morphLive.load())
    {
        for (size_t k = 0; k < w.size(); ++k)
            w[k] = display.weights[k].load();
        return w;
    }

    if (processor.getParam (ParamId::morph ("mode")) > 0.5f)
    {
        const float scan = processor.getParam (ParamId::morph ("scan"));

        for (size_t k = 0; k < w.size(); ++k)
        {
            // Only paths less than one step from scan sound. At 1.25, path 1 gets cos(0.25 * pi/2)
            // = 0.924 and path 2 gets 0.383, whose squares add up to 1.
            const float d = std::abs (scan - (float) k);
            w[k] = d < 1.0f ? std::cos (d * 1.5707963f) : 0.0f;
        }
        return w;
    }

    const float x = processor.getParam (ParamId::morph ("x"));
    const float y = processor.getParam (ParamId::morph ("y"));
    // The squares of the four corner weights add up to 1: x = 0.25, y = 0 gives 0.866 and 0.5.
    w[0] = std::sqrt ((1.0f - x) * (1.0f - y));
    w[1] = std::sqrt (x * (1.0f - y));
    w[2] = std::sqrt ((1.0f - x) * y);
    w[3] = std::sqrt (x * y);
    return w;
}

std::array<float, 4> powerShares (const std::array<float, 4>& weights)
{
    std::array<float, 4> q {};
    float sum = 0.0f;

    for (size_t k = 0; k < q.size(); ++k)
    {
        q[k] = weights[k] * weights[k];
        sum += q[k];
    }

    // Silent weights would divide by zero, so they stay as they are.
    if (sum > 1.0e-6f)
        for (auto& v : q)
            v /= sum;

    return q;
}

juce::Colour EditorState::currentColour() const
{
    const auto q = powerShares (weights());
    return blendOklab (processor.layout.colour.data(), q.data(), (int) q.size());
}

} // namespace Orb::UI
