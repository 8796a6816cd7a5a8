// The later sections of a generation attempt: output paths, effects, ring modulator, morph.

#include "synth/RandomiseSections.h"

#include "synth/Builder.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace Orb::Randomise
{
namespace
{
// Path LFO shapes and targets.
constexpr int lfoSine = 0, lfoTriangle = 1, lfoSaw = 2, lfoSampleHold = 4, lfoSmooth = 5;
// These values also index the candidates array in pathLfo, so they must stay 0 to 3 without gaps.
constexpr int toCutoff = 0, toResonance = 1, toLevel = 2, toPan = 3;

// The path number after the four outputs 0 to 3. randomiseRing writes the ring modulator's own
// filter and amplifier envelope there.
constexpr int ringPath = 4;

bool contains (const std::vector<int>& list, int value)
{
    return std::find (list.begin(), list.end(), value) != list.end();
}

// Sets LFO number 0 or 1 of path p with the given chance. When the chance fails, just the amount
// goes to 0 and the LFO's other settings stay as they were in the patch.
void pathLfo (OrbalinProcessor& processor, Builder& builder, Dice& dice, int p, int number, float chance,
              const std::vector<int>& shapes)
{
    if (! dice.chance (chance))
    {
        processor.setParam (ParamId::path (p, number == 0 ? "l1_amt" : "l2_amt"), 0.0f);
        return;
    }

    // One draw over a scale of 10.5 weights the targets 6 to 1 to 1.5 to 2, so cutoff wins about
    // 57 % of the time. A t of 7.8 passes the limits 6 and 7 but is below 8.5, which gives the
    // level.
    const float t = dice.u() * 10.5f;
    const int target = t < 6.0f ? toCutoff : t < 7.0f ? toResonance : t < 8.5f ? toLevel : toPan;

    // An amount is drawn for all four targets although one is used, so the number of draws does
    // not depend on the target chosen above.
    float candidates[4];
    candidates[toCutoff] = dice.uniform (0.15f, 0.45f);
    candidates[toResonance] = dice.uniform (0.1f, 0.3f);
    candidates[toLevel] = dice.uniform (0.1f, 0.3f);
    candidates[toPan] = dice.uniform (0.3f, 0.7f);

    const bool sync = dice.u() < 0.4f;
    const int shape = dice.pick (shapes, lfoSine);
    // About three in ten amounts are negated, which inverts the LFO's movement.
    const float amount = dice.chance (0.3f) ? -candidates[target] : candidates[target];
    // Free rate and synced division are both drawn whatever sync says. The division index runs
    // from 3 to 7.
    const float rate = dice.logUniform (0.08f, 3.0f);
    const int division = 3 + dice.nextInt (5);
    const bool keySync = dice.u() < 0.5f;

    builder.lfo (p, number, shape, target, amount, rate, sync, division, keySync);
}

/** The corner of an output path on the morph pad: A (0, 0), B (1, 0), C (0, 1), D (1, 1). */
PathPoint cornerOf (int path) { return { 0.0f, (float) (path & 1), (float) ((path >> 1) & 1) }; }

/** The corner moved inward on both axes. */
PathPoint jittered (int path, Dice& dice)
{
    auto c = cornerOf (path);
    // The absolute value moves either end inward without a branch. With a draw of 0.1, a
    // coordinate of 0 becomes |-0.1| = 0.1 and a coordinate of 1 becomes 0.9.
    c.x = std::abs (c.x - dice.uniform (0.04f, 0.2f));
    c.y = std::abs (c.y - dice.uniform (0.04f, 0.2f));
    return c;
}

/** The synced delay times of 1/16 dotted, 1/8, 1/8 dotted, 1/4, 1/8 triplet and 1/4 dotted. */
std::vector<int> delayCandidates()
{
    // Lengths in beats, a quarter note being 1. A third has no exact float form, so the comparison
    // below allows a difference of 0.001.
    static const float wanted[] = { 0.375f, 0.5f, 0.75f, 1.0f, 1.0f / 3.0f, 1.5f };
    std::vector<int> found;
    const auto& times = delayTimes();

    // Collects table indices rather than lengths, in ascending order. The break keeps an index
    // from being added twice, and a wanted length that the table lacks is simply left out.
    for (int i = 0; i < (int) times.size(); ++i)
        for (const float w : wanted)
            if (std::abs (times[(size_t) i].beats - w) < 0.001f)
            {
                found.push_back (i);
                break;
            }

    return found;
}
} // namespace

// The ascending order matters to randomisePaths, which spreads the pan by position in this list.
std::vector<int> usedOutputs (const Layout& layout)
{
    std::vector<int> outs;
    for (int p = 0; p < Layout::numOuts; ++p)
        if (layout.outUsed (p))
            outs.push_back (p);
    return outs;
}

// Gives the outputs in outs a level, pan, drive, filter, amplifier envelope and two LFOs. One
// attack, decay and release are drawn per path and then scaled separately for filter and
// amplifier, so the two envelopes differ but stay related. Outputs that are not in the list are
// left alone.
void randomisePaths (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs)
{
    Builder builder (processor);
    const int n = (int) outs.size();

    // Repeated entries act as weights, as pick chooses evenly among positions: sine is two in five
    // for the first LFO, and smooth is two in four for the second.
    static const std::vector<int> shapes1 { lfoSine, lfoSine, lfoTriangle, lfoSmooth, lfoSaw };
    static const std::vector<int> shapes2 { lfoSampleHold, lfoSmooth, lfoSmooth, lfoSine };

    for (int k = 0; k < n; ++k)
    {
        const int p = outs[(size_t) k];

        processor.setParam (ParamId::path (p, "level"), dice.uniform (0.7f, 0.9f));
        // Positions run evenly from -0.5 to 0.5 and are scaled by a width drawn anew for each
        // path. With three outputs and a width of 0.6 they land at -0.3, 0 and 0.3. A single
        // output is centred, which also avoids dividing by n - 1 = 0.
        const float pan = n < 2 ? 0.0f : ((float) k / (float) (n - 1) - 0.5f) * dice.uniform (0.3f, 0.8f);
        processor.setParam (ParamId::path (p, "pan"), pan);
        processor.setParam (ParamId::path (p, "drive"), dice.chance (0.25f) ? dice.uniform (1.2f, 3.0f) : 1.0f);

        const int type = dice.pick (profile.filters, FilterType::LowPass);
        float cutoff, resonance;
        if (type == FilterType::Vowel)
        {
            // Vowel and comb filters use fixed ranges of their own here and ignore the profile's
            // cutoff, which applies to the remaining filter types.
            cutoff = dice.logUniform (60.0f, 9000.0f);
            resonance = dice.uniform (0.4f, 0.75f);
        }
        else if (type == FilterType::Comb)
        {
            cutoff = dice.logUniform (100.0f, 800.0f);
            resonance = dice.uniform (0.4f, 0.75f);
        }
        else
        {
            cutoff = dice.general (profile.cutoff);
            resonance = dice.uniform (0.1f, 0.5f);
        }

        const float a = dice.general (profile.attack);
        const float d = dice.general (profile.decay);
        // Kept as a raw draw and turned into a sustain level by linearAt when the amplifier is
        // set. The filter's sustain is drawn separately below.
        const float su = dice.u();
        const float r = dice.general (profile.release);

        const float keyTrack = dice.uniform (0.3f, 0.8f);
        const float envAmount = std::round (dice.linear (profile.filterEnv));

        // The filter's attack is half to twice the shared one, and its decay is at most the shared
        // one. A shared attack of 0.1 s gives 0.05 to 0.2 s. The release goes to the filter
        // unscaled.
        const float fa = a * dice.uniform (0.5f, 2.0f);
        const float fd = d * dice.uniform (0.3f, 1.0f);
        const float fs = dice.uniform (0.1f, 0.6f);
        builder.filt (p, type, cutoff, resonance, keyTrack, envAmount, fa, fd, fs, r);

        const float aa = a * dice.uniform (0.7f, 1.4f);
        const float ad = d * dice.uniform (0.8f, 1.3f);
        const float ar = r * dice.uniform (0.8f, 1.2f);
        builder.amp (p, aa, ad, Dice::linearAt (profile.sustain, su), ar);

        pathLfo (processor, builder, dice, p, 0, 0.6f, shapes1);
        pathLfo (processor, builder, dice, p, 1, 0.25f, shapes2);
    }
}

// Builds the effect chain of each output in outs. Reverb and delay settings are drawn once before
// the loop, so the outputs share one room and one echo time. The leading effect and the presence
// of the delay are decided per output.
void randomiseEffects (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs)
{
    Builder builder (processor);

    // Empties the four slots of all outputs, used or not, so that no effect of the previous patch
    // survives. The last argument is -1 except for a delay, which passes an index into the delay
    // times.
    for (int p = 0; p < Layout::numOuts; ++p)
        for (int s = 0; s < 4; ++s)
            builder.fx (p, s, FxType::None, 0.35f, 0.5f, 0.4f, 0.5f, -1);

    // A profile whose reverb range ends at 0 skips the chance draw altogether.
    const bool reverbOn = profile.reverbMix.hi > 0.0f && dice.chance (0.85f);
    const float size = dice.uniform (0.5f, 0.9f);
    const float uDamping = dice.u();
    const float uMix = dice.u();
    const float uDelay = dice.u();

    // Built on the first call and reused. Should none of the wanted times be in the table, pick
    // returns index 8 without a draw.
    static const std::vector<int> candidates = delayCandidates();
    const int delayTime = dice.pick (candidates, 8);

    const float uFeedback = dice.u();
    const float uDelayMix = dice.u();
    const float uPingPong = dice.u();

    // The return comes after the shared draws, so they are taken from the random sequence even
    // when there is no output to set.
    if (outs.empty())
        return;

    const float damping = 0.3f + 0.3f * uDamping;
    const float reverbMix = Dice::linearAt (profile.reverbMix, uMix);
    // A draw of 0.5 gives 0.3 + 0.125 = 0.425, and the feedback stays below 0.55, so the echoes
    // die away.
    const float feedback = 0.3f + 0.25f * uFeedback;
    const float delayMix = 0.15f + 0.15f * uDelayMix;
    const float pingPong = 0.3f + 0.7f * uPingPong;

    for (const int p : outs)
    {
        // Advances only when an effect is placed, so the chain has no gaps. At most three of the
        // four slots are filled: one from the profile, then delay, then reverb.
        int slot = 0;

        if (dice.chance (0.55f))
        {
            const int type = dice.pick (profile.effects, FxType::None);
            // The 0.5 for p3 stands for the types below that do not draw it.
            float mix = 0, p1 = 0, p2 = 0, p3 = 0.5f;
            bool known = true;

            switch (type)
            {
                case FxType::Drive:
                    mix = dice.uniform (0.3f, 0.6f);
                    p1 = dice.uniform (0.2f, 0.6f);
                    p2 = dice.uniform (0.3f, 0.7f);
                    break;
                case FxType::Chorus:
                    mix = dice.uniform (0.3f, 0.6f);
                    p1 = dice.uniform (0.15f, 0.4f);
                    p2 = dice.uniform (0.4f, 0.8f);
                    p3 = dice.uniform (0.6f, 1.0f);
                    break;
                case FxType::Phaser:
                    mix = dice.uniform (0.3f, 0.6f);
                    p1 = dice.uniform (0.1f, 0.4f);
                    p2 = dice.uniform (0.4f, 0.8f);
                    p3 = dice.uniform (0.2f, 0.6f);
                    break;
                case FxType::BitCrusher:
                    mix = dice.uniform (0.1f, 0.3f);
                    p1 = dice.uniform (0.4f, 0.8f);
                    p2 = dice.uniform (0.05f, 0.3f);
                    break;
                case FxType::TiltEq:
                    mix = 1.0f;
                    p1 = dice.uniform (0.3f, 0.7f);
                    p2 = 0.4f;
                    break;
                case FxType::Compressor:
                    mix = 1.0f;
                    p1 = dice.uniform (0.3f, 0.6f);
                    p2 = dice.uniform (0.3f, 0.6f);
                    p3 = dice.uniform (0.3f, 0.6f);
                    break;
                default:
                    // Reached for FxType::None, which pick returns for an empty effects list, and
                    // for other types without a case. The slot then stays free for the delay or
                    // reverb.
                    known = false;
                    break;
            }

            if (known)
                builder.fx (p, slot++, type, mix, p1, p2, p3, -1);
        }

        // The first test uses the shared draw and so has one answer for all outputs, while the
        // second is drawn per output. With a delayChance of 0.4 and uDelay at 0.25, each output
        // gets the delay with a chance of 0.7; with uDelay at 0.5, none does.
        if (profile.delayChance > uDelay && dice.chance (0.7f))
            builder.fx (p, slot++, FxType::Delay, delayMix, 0.5f, feedback, pingPong, delayTime);

        if (reverbOn)
            builder.fx (p, slot++, FxType::Reverb, reverbMix, size, damping, 0.8f, -1);
    }
}

// Feeds two different outputs into the ring modulator, chooses where its result goes and shapes it
// with a filter and envelope on path 4. It has to run before randomiseMorph, which reads the on
// and dest parameters written here.
void randomiseRing (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs)
{
    const int n = (int) outs.size();

    // Two distinct inputs need two used outputs, and with fewer no chance is drawn. Switching off
    // changes just the on parameter and leaves the rest of the ring settings in place.
    if (n < 2 || ! dice.chance (profile.ringChance))
    {
        processor.setParam (ParamId::ring ("on"), 0.0f);
        return;
    }

    const auto set = [&processor] (const char* name, float value) { processor.setParam (ParamId::ring (name), value); };

    // Removing the first pick from a copy guarantees that the second differs. From outputs 0, 2, 3
    // a first draw of 1 picks 2, which leaves 0 and 3, and a second draw of 1 then picks 3.
    auto rest = outs;
    const int first = rest[(size_t) dice.nextInt (n)];
    rest.erase (std::find (rest.begin(), rest.end(), first));
    const int second = rest[(size_t) dice.nextInt (n - 1)];

    set ("on", 1.0f);
    set ("inA", (float) first);
    set ("inB", (float) second);
    // A value of 1 is read by ParamReader as a tap after the filter, which happens for about three
    // in ten inputs.
    set ("tapA", dice.u() < 0.3f ? 1.0f : 0.0f);
    set ("tapB", dice.u() < 0.3f ? 1.0f : 0.0f);
    set ("blend", dice.u() < 0.5f ? 0.0f : dice.uniform (0.1f, 0.6f));
    set ("offset", dice.u() < 0.7f ? 0.0f : dice.uniform (-0.3f, 0.3f));
    set ("dry", dice.u() < 0.7f ? 0.0f : dice.uniform (0.1f, 0.3f));
    set ("gain", 1.0f);
    set ("amt", dice.uniform (0.6f, 1.1f));
    set ("mix", 0.5f);

    std::vector<int> free;
    for (int p = 0; p < Layout::numOuts; ++p)
        if (! contains (outs, p))
            free.push_back (p);

    int destination;
    // With a free output available, half the rings go to an output that outs does not contain.
    // Otherwise the ring goes to a used output, which may be one of its own inputs.
    if (! free.empty() && dice.chance (0.5f))
        destination = dice.pick (free, outs.front());
    else
        destination = outs[(size_t) dice.nextInt (n)];
    set ("dest", (float) destination);

    const float a = dice.general (profile.attack);
    const float d = dice.general (profile.decay);
    const float r = dice.general (profile.release);
    const float s = dice.linear (profile.sustain);

    Builder builder (processor);
    const int type = dice.u() < 0.7f ? FilterType::LowPass : FilterType::BandPass;
    const float cutoff = dice.logUniform (1500.0f, 8000.0f);
    const float resonance = dice.uniform (0.1f, 0.4f);
    const float keyTrack = dice.uniform (0.3f, 0.7f);
    // The filter envelope amount is 0 here, and the envelope times are constants rather than draws
    // from the profile.
    builder.filt (ringPath, type, cutoff, resonance, keyTrack, 0.0f, 0.005f, 0.5f, 0.5f, 0.5f);
    builder.amp (ringPath, a, d, s, r);

    // randomisePaths sets up just the outputs in its list, so a destination outside outs takes the
    // ring's envelope. The sustain is raised to at least 0.6, so a drawn 0.2 becomes 0.6 and does
    // not attenuate the ring a second time as strongly.
    if (! contains (outs, destination))
        builder.amp (destination, a, d, std::max (s, 0.6f), r);
}

// Places the morph position or lays out a moving path through the corners of the outputs in use.
// One corner gives a fixed point near it; several give either their fixed average or, in about 45
// % of cases, a path with its own timing. It writes both the morph parameters and the layout's
// points.
void randomiseMorph (OrbalinProcessor& processor, const Profile& profile, Dice& dice, const std::vector<int>& outs)
{
    auto& layout = processor.layout;
    const auto set = [&processor] (const char* name, float value) { processor.setParam (ParamId::morph (name), value); };

    auto corners = outs;
    // A ring sent to an otherwise unused output makes that output sound, so its corner has to take
    // part in the morph as well.
    if (processor.getParam (ParamId::ring ("on")) > 0.5f)
    {
        const int destination = (int) std::lround (processor.getParam (ParamId::ring ("dest")));
        if (! contains (corners, destination))
            corners.push_back (destination);
    }

    // Clears settings of the previous patch that the branches below may leave untouched; wx and wy
    // are drawn again at the very end for some moving paths.
    set ("mode", 0.0f);
    set ("wx", 0.0f);
    set ("wy", 0.0f);
    set ("px", 0.0f);
    set ("py", 0.0f);

    const int count = (int) corners.size();

    // A resting position switches the path off and replaces the points with a minimal pair, so
    // none of the former path's points remain.
    const auto fixedAt = [&] (float x, float y) {
        set ("x", x);
        set ("y", y);
        set ("pon", 0.0f);
        layout.points = { { 0.0f, x, y }, { 0.0f, 0.5f, 0.5f } };
        layout.respacePoints (true);
    };

    if (count < 2)
    {
        // With no corner at all, the corner of output 0 is used.
        const auto c = jittered (corners.empty() ? 0 : corners.front(), dice);
        fixedAt (c.x, c.y);
        return;
    }

    if (dice.u() < 0.55f)
    {
        // The average lies equally far from two corners: outputs 1 and 3 at (1, 0) and (1, 1) give
        // (1, 0.5), and all four give the centre.
        float x = 0.0f, y = 0.0f;
        for (const int p : corners)
        {
            x += cornerOf (p).x;
            y += cornerOf (p).y;
        }
        fixedAt (x / (float) count, y / (float) count);
        return;
    }

    // A Fisher-Yates shuffle: the last open position is swapped with a random one up to and
    // including itself, so all visiting orders are equally likely.
    for (int i = count; i >= 2; --i)
        std::swap (corners[(size_t) i - 1], corners[(size_t) dice.nextInt (i)]);

    const bool cycle = dice.u() < profile.cycleChance;

    std::vector<PathPoint> points;
    for (int i = 0; i < count; ++i)
    {
        const auto here = jittered (corners[(size_t) i], dice);
        points.push_back (here);

        // About a third of the corners are followed by a detour point. Four corners with a detour
        // each make eight points, well within the 32 that Layout::compile copies.
        if ((int) points.size() <= 30 && dice.chance (0.35f))
        {
            // The modulo makes the detour after the last corner aim at the first. This corner is
            // jittered afresh, so the detour heads near the point added for it later, not exactly
            // to it.
            const auto next = jittered (corners[(size_t) ((i + 1) % count)], dice);
            // The midpoint is shifted by up to a quarter of the pad: 0.1 and 0.9 average 0.5, and
            // a shift of 0.2 gives 0.7. The limits below keep the result on the pad.
            const float mx = (here.x + next.x) * 0.5f + dice.uniform (-0.25f, 0.25f);
            const float my = (here.y + next.y) * 0.5f + dice.uniform (-0.25f, 0.25f);
            points.push_back ({ 0.0f, juce::jlimit (0.0f, 1.0f, mx), juce::jlimit (0.0f, 1.0f, my) });
        }
    }

    // A path between two corners that does not cycle returns to its exact starting point.
    if (! cycle && count == 2)
        points.push_back (points.front());

    layout.points = points;
    layout.respacePoints (cycle);
    layout.loopStart = -1;
    layout.loopEnd = -1;
    // The loop, if any, spans the second to the last point, so the first is played as a lead-in.
    // Five points give a loop from 1 to 4. Without a loop both ends stay -1, which also clears the
    // loop of the previous patch.
    if (! cycle && points.size() >= 3 && dice.chance (0.5f))
    {
        layout.loopStart = 1;
        layout.loopEnd = (int) points.size() - 1;
    }

    // The static position matches the start of the path, so a patch whose path stays off still
    // rests near a used corner.
    set ("x", points.front().x);
    set ("y", points.front().y);
    set ("pon", dice.u() < 0.85f ? 1.0f : 0.0f);
    set ("pmode", cycle ? 1.0f : 0.0f);
    set ("len", dice.logUniform (1.0f, 6.0f));
    set ("sync", dice.u() < 0.7f ? 1.0f : 0.0f);
    set ("div", (float) (5 + dice.nextInt (5)));
    set ("feel", 0.0f);
    set ("rate", dice.logUniform (0.05f, 0.5f));
    set ("ks", dice.u() < 0.4f ? 1.0f : 0.0f);
    set ("voice", dice.u() < 0.5f ? 1.0f : 0.0f);
    set ("amt", dice.uniform (0.7f, 1.0f));
    // Otherwise wx and wy keep the 0 set at the top.
    if (dice.chance (0.5f))
    {
        set ("wx", dice.uniform (0.2f, 0.5f));
        set ("wy", dice.uniform (-0.2f, 0.4f));
    }
}
} // namespace Orb::Randomise
