/*
 * Tells which LFOs have an effect by comparing current parameter values with a small threshold,
 * and supplies a wave value for a phase. Pitch and amplitude need both a matrix-LFO depth and an
 * operator sensitivity. Tone needs the sensitivity alone, and both matrix queries test it through
 * toneFollows.
 */
#include "synth/ui/LfoUse.h"

#include "synth/EngineDsp.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"

#include <juce_core/juce_core.h>

namespace Orb::UI
{
namespace
{
constexpr float threshold = 1.0e-4f;

bool anyAbove (const OrbalinProcessor& p, std::initializer_list<juce::String> ids)
{
    for (const auto& id : ids)
        if (p.getParam (id) > threshold)
            return true;
    return false;
}

// Tone modulation reaches every operator type but the plain wave.
bool toneFollows (const OrbalinProcessor& p, int def)
{
    return juce::roundToInt (p.getParam (ParamId::op (def, "type"))) != Wave
        && p.getParam (ParamId::op (def, "cms")) > threshold;
}
} // namespace

float matrixLfoShape (int shape, float phase)
{
    // The Orb:: prefix is needed, since the bare name would find this two-argument function.
    if (shape >= 0 && shape <= 4)
        return Orb::matrixLfoShape (shape, phase, 0.0f);
    static constexpr float steps[4] = { 0.3f, -0.8f, 0.9f, -0.2f };
    // Phase 0.6 gives index 2, so 0.9; phase 1 gives index 4, which is clamped to the last step.
    return steps[juce::jlimit (0, 3, (int) (4.0f * phase))];
}

bool matrixLfoInUse (const OrbalinProcessor& p)
{
    const auto id = ParamId::mlfo;
    if (anyAbove (p, { id ("pmd"), id ("amd"), id ("wpmd"), id ("wamd"), id ("apmd"), id ("aamd") }))
        return true;
    // Unused slots are skipped, so a sensitivity on a definition that is not placed does not
    // count.
    for (const auto& inst : p.layout.inst)
        if (inst.used && toneFollows (p, inst.def))
            return true;
    return false;
}

bool hasOwnLfo (const OrbalinProcessor& p, int def)
{
    return anyAbove (p, { ParamId::op (def, "lp"), ParamId::op (def, "la"), ParamId::op (def, "lt") });
}

bool followsMatrixLfo (const OrbalinProcessor& p, int def)
{
    const auto id = ParamId::mlfo;
    if (p.getParam (ParamId::op (def, "pms")) > threshold && anyAbove (p, { id ("pmd"), id ("wpmd"), id ("apmd") }))
        return true;
    if (p.getParam (ParamId::op (def, "ams")) > threshold && anyAbove (p, { id ("amd"), id ("wamd"), id ("aamd") }))
        return true;
    return toneFollows (p, def);
}

} // namespace Orb::UI
