// Variation of the current patch, and levelling by offline auditions.

#include "synth/RandomiseProfile.h"

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Orb::Randomise
{
namespace
{
// vary uses the full amount for the attempts numbered below 3 and half of it for the rest.
constexpr int numVaryAttempts = 6;
constexpr int numLevelPasses = 3;
// The loudness, as linear RMS, towards which level scales the audition.
constexpr float targetRms = 0.16f;

// Bounds of the wave families: shaped sines, 8-harmonic, full, harmonic series, formant.
constexpr int waveFamilies[] = { 0, 8, 18, 28, 39, 57 };

// Works on normalised values, so one scale suits parameters of different units and ranges. It
// holds references, so the processor and the dice must outlive it.
class Jitter
{
public:
    Jitter (OrbalinProcessor& p, Dice& d) : processor (p), dice (d) {}

    /** Moves the normalised value by a bell-shaped offset of at most 1.2 * scale. */
    void operator() (const juce::String& id, float scale)
    {
        // An unknown id is ignored and takes no draws.
        auto* param = processor.params.getParameter (id);
        if (param == nullptr)
            return;

        const float u1 = dice.u();
        const float u2 = dice.u();
        const float u3 = dice.u();
        const float v = param->getValue();
        // Three draws add up to between 0 and 3, mostly near 1.5, so small moves are the
        // likeliest. With a scale of 0.2 and a sum of 2, a value of 0.5 moves by 0.5 * 0.8 * 0.2 =
        // 0.08 to 0.58.
        const float moved = juce::jlimit (0.0f, 1.0f, v + (u1 + u2 + u3 - 1.5f) * 0.8f * scale);

        // Setting an unchanged value could still move its plain value by a rounding step.
        if (moved != v)
            param->setValueNotifyingHost (moved);
    }

private:
    OrbalinProcessor& processor;
    Dice& dice;
};

// Tells definitions that are heard directly on an output from those that serve purely as
// modulators. One used instance with a valid output is enough.
bool feedsPath (const Layout& layout, int def)
{
    for (const auto& in : layout.inst)
        if (in.used && in.def == def && in.out >= 0 && in.out < Layout::numOuts)
            return true;
    return false;
}

// Varies one operator definition, with c scaling both the size of the moves and the chance of
// changing wave or ratio.
void varyDefinition (OrbalinProcessor& processor, Dice& dice, Jitter& jitter, int d, float c)
{
    const auto id = [d] (const char* name) { return ParamId::op (d, name); };

    for (const auto* name : { "level", "vel", "a", "d", "s", "r" })
        jitter (id (name), 0.5f * c);

    if (std::lround (processor.getParam (id ("type"))) != 0)
        for (const auto* name : { "c1", "c2", "c3" })
            jitter (id (name), 0.4f * c);

    // A depth at zero stays at zero, so no new modulation appears. The rate lr is moved once for
    // each active depth, up to three times.
    for (const auto* name : { "lp", "la", "lt" })
        if (processor.getParam (id (name)) > 0.0001f)
        {
            jitter (id (name), 0.3f * c);
            jitter (id ("lr"), 0.2f * c);
        }

    if (dice.chance (0.3f * c))
    {
        const int wave = (int) std::lround (processor.getParam (id ("wave")));
        // The bounds are half open, and a new wave is drawn from the same family. Wave 20 lies
        // between 18 and 28, so the result is 18 to 27 and may be 20 again. A wave outside all
        // families is kept.
        for (int f = 0; f + 1 < (int) std::size (waveFamilies); ++f)
            if (wave >= waveFamilies[f] && wave < waveFamilies[f + 1])
            {
                const int lo = waveFamilies[f];
                processor.setParam (id ("wave"), (float) (lo + dice.nextInt (waveFamilies[f + 1] - lo)));
                break;
            }
    }

    // Definitions that feed an output keep their ratio, which preserves the pitch heard; the
    // others move one table step up or down. At either end of the table the limit can leave the
    // ratio unchanged.
    if (! feedsPath (processor.layout, d) && dice.chance (0.35f * c))
    {
        const int ratio = (int) std::lround (processor.getParam (id ("ratio")));
        const int step = dice.u() < 0.5f ? 1 : -1;
        processor.setParam (id ("ratio"), (float) juce::jlimit (0, numRatios - 1, ratio + step));
    }
}

// Applies one variation in place to the processor's parameters and layout. It keeps no copy, so
// attemptUntilAccepted has to restore the patch before another try. Unused definitions, instances
// and links are skipped and take no draws.
void varyOnce (OrbalinProcessor& processor, Dice& dice, float c)
{
    Jitter jitter (processor, dice);
    auto& layout = processor.layout;

    for (int d = 0; d < layout.numDefs; ++d)
        if (layout.countDef (d) > 0)
            varyDefinition (processor, dice, jitter, d, c);

    for (int i = 0; i < Layout::numInsts; ++i)
        if (layout.inst[(size_t) i].used)
        {
            jitter (ParamId::inst (i, "detune"), 0.15f * c);
            jitter (ParamId::inst (i, "trim"), 0.3f * c);
        }

    for (int k = 0; k < Layout::numLinks; ++k)
        if (layout.link[(size_t) k].used)
            jitter (ParamId::link (k), 0.4f * c);

    // The bound is inclusive because path 4 belongs to the ring modulator. That path has no effect
    // slots, hence the inner check.
    for (int p = 0; p <= Layout::numOuts; ++p)
    {
        // Level and drive are not in this list, so varying leaves them alone.
        for (const auto* name : { "pan", "cut", "res", "kt", "fenv", "fa", "fd", "fs", "fr", "aa", "ad", "as", "ar" })
            jitter (ParamId::path (p, name), 0.35f * c);

        for (const auto* name : { "l1_rate", "l1_amt", "l2_rate", "l2_amt" })
            jitter (ParamId::path (p, name), 0.3f * c);

        if (p < Layout::numOuts)
            for (int s = 0; s < 4; ++s)
                if (processor.getParam (ParamId::fx (p, s, "type")) > 0.5f)
                    for (const auto* name : { "p1", "p2", "p3", "mix" })
                        jitter (ParamId::fx (p, s, name), 0.3f * c);
    }

    for (const auto* name : { "blend", "offset", "dry" })
        jitter (ParamId::ring (name), 0.3f * c);

    // Points move by up to 0.15 * c on each axis, so at most 0.075 for an amount of 0.5. Their
    // number and order are kept.
    for (auto& point : layout.points)
    {
        point.x = juce::jlimit (0.0f, 1.0f, point.x + dice.uniform (-0.15f, 0.15f) * c);
        point.y = juce::jlimit (0.0f, 1.0f, point.y + dice.uniform (-0.15f, 0.15f) * c);
    }
}
} // namespace

void vary (OrbalinProcessor& processor, float amount, juce::Random& random)
{
    vary (processor, amount, random, auditionOf (processor));
}

void vary (OrbalinProcessor& processor, float amount, juce::Random& random, const Listen& listen)
{
    Dice dice (random);
    const auto profile = variationProfile();

    // The halved amount makes later attempts stay closer to the original patch, which raises the
    // odds of acceptance when bold changes keep failing.
    const bool kept = attemptUntilAccepted (processor, profile, listen, numVaryAttempts, [&] (int attempt) {
        varyOnce (processor, dice, attempt < 3 ? amount : amount * 0.5f);
    });

    // varyOnce edits the layout's points directly, so the change is announced here. When nothing
    // was kept, the patch is back as it was.
    if (kept)
        processor.layoutChanged();
}

// Measures the chord and corrects the gain, up to three times. The master takes the correction
// first; what exceeds its maximum of 1 is also applied to the gains before it.
void level (OrbalinProcessor& processor, const Profile& profile, const Listen& listen, const AuditionResult* first)
{
    for (int pass = 0; pass < numLevelPasses; ++pass)
    {
        const auto result = pass == 0 && first != nullptr ? *first : listen (profile.notes, profile.hold, profile.tail);
        // A failed or almost silent audition ends the levelling, which also keeps the division
        // below away from zero.
        if (! result.ok || result.rms < 0.0001f)
            return;

        // The first pass corrects in full and later ones by the power 0.8, which damps overshoot.
        // An RMS of 0.08 gives a factor of 2, so a master of 0.4 becomes 0.8; in a later pass the
        // factor would be about 1.74.
        const float e = pass == 0 ? 1.0f : 0.8f;
        const float m = processor.getParam ("master") * std::pow (targetRms / result.rms, e);
        processor.setParam ("master", juce::jlimit (0.15f, 1.0f, m));

        // m is the value before limiting. At 1.5 the master is stored as 1 and the gains below are
        // multiplied by 1.5, up to their caps.
        if (m <= 1.0f)
            continue;

        const auto scaled = [&processor, m] (const juce::String& id, float cap) {
            processor.setParam (id, std::min (processor.getParam (id) * m, cap));
        };

        for (int i = 0; i < Layout::numInsts; ++i)
        {
            const auto& in = processor.layout.inst[(size_t) i];
            // Instances that only modulate others keep their trim, since scaling it would alter
            // the modulation rather than just the loudness.
            if (in.used && in.out >= 0 && in.out < Layout::numOuts)
                scaled (ParamId::inst (i, "trim"), 1.5f);
        }

        scaled (ParamId::ring ("amt"), 1.5f);

        for (int p = 0; p < Layout::numOuts; ++p)
            scaled (ParamId::path (p, "level"), 1.0f);
    }
}

// The table starts with character 1, hence the index k - 1. Values outside it, such as 0, are
// levelled with the variation profile.
void level (OrbalinProcessor& processor, Character character)
{
    const int k = (int) character;
    const auto& table = profiles();

    if (k >= 1 && k <= (int) table.size())
        level (processor, table[(size_t) k - 1], auditionOf (processor));
    else
        level (processor, variationProfile(), auditionOf (processor));
}
} // namespace Orb::Randomise
