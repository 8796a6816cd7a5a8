/*
 * Draws a picture of one operator from its current parameter values, choosing the kind of picture
 * by the type parameter. draw and labels both switch on that rounded type, and a type without its
 * own case falls to the plain wave in both. Each drawing method takes its text from labels and
 * puts it in the strip that splitLabel cuts from the area. Two costly results are kept between
 * draws: the harmonic magnitudes, in a static cache shared by all views, and the pluck simulation,
 * held per view and redone by drawPluck when its inputs change.
 */
#include "synth/ui/TypeView.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/WaveBank.h"
#include "synth/ui/Theme.h"

#include <cmath>

namespace Orb::UI
{
namespace
{
constexpr int numHarmonics = 64;
constexpr int cycle = OpWaveBank::cycleSize;

// 20 log10 (v), floored at -100.
float dB (double v)
{
    // The test keeps log10 away from zero and negative input. A level of 1 gives 0 dB and 0.5
    // about -6 dB.
    return v > 0.0 ? (float) std::max (20.0 * std::log10 (v), -100.0) : -100.0f;
}

// Magnitudes of harmonics 1 to 64 of a wave's first table, worked out on first use.
// The tables never change, so the cache is kept for the life of the program.
const float* harmonicsOf (int wave)
{
    struct Harmonics
    {
        bool done = false;
        float magnitude[numHarmonics] {};
    };
    // Being static, the cache outlives the call, so the pointer returned below stays valid for the
    // caller.
    static Harmonics cache[OpWaveBank::numWaves];

    auto& h = cache[juce::jlimit (0, OpWaveBank::numWaves - 1, wave)];
    if (! h.done)
    {
        const float* table = OpWaveBank::get().mip (wave, 0);
        for (int k = 1; k <= numHarmonics; ++k)
        {
            // Correlates the table with a sine and a cosine of k cycles. Using both finds the
            // harmonic whatever its phase.
            double s = 0.0, c = 0.0;
            for (int j = 0; j < cycle; ++j)
            {
                const double angle = juce::MathConstants<double>::twoPi * k * j / cycle;
                s += table[j] * std::sin (angle);
                c += table[j] * std::cos (angle);
            }
            // The factor 2 / cycle makes a sine of amplitude 1 come out as magnitude 1. Harmonic k
            // is stored at index k - 1.
            h.magnitude[k - 1] = (float) (2.0 * std::sqrt (s * s + c * c) / cycle);
        }
        h.done = true;
    }
    return h.magnitude;
}

void label (juce::Graphics& g, juce::Rectangle<float> strip, const juce::String& text, juce::Justification where)
{
    g.setColour (Theme::dim);
    g.setFont (Theme::font (9.5f));
    g.drawText (text, strip, where, false);
}

void centreLine (juce::Graphics& g, juce::Rectangle<float> plot)
{
    g.setColour (Theme::edge.withAlpha (0.6f));
    g.drawHorizontalLine ((int) (plot.getY() + 0.5f * plot.getHeight()), plot.getX(), plot.getRight());
}

// Built from its code point, so the character does not depend on the encoding of the source file.
const juce::String middleDot = juce::String::charToString ((juce::juce_wchar) 0x00b7);

// The cutoff of a filtered wave as a multiple of its pitch, at rest.
double restingCutoff (float c1) { return std::exp2 (7.0 * c1); }

// A pluck's and a material's 60 dB decay time.
double decayOf (float c) { return 0.05 * std::pow (200.0, (double) c); }

// The length of the pluck simulation: 1.3 decay times, within 0.3 to 8 seconds.
double simulatedLength (float c2) { return juce::jlimit (0.3, 8.0, 1.3 * decayOf (c2)); }
} // namespace

TypeView::TypeView (OrbalinProcessor& p, int definition) : Graph (p), def (definition)
{
}

float TypeView::op (const char* name) const
{
    return param (ParamId::op (def, name));
}

// Lists the parameters that the drawing methods and labels read. A parameter newly used by either
// must be added here, or the string stays the same when it changes. The spaces keep neighbouring
// values apart.
juce::String TypeView::key()
{
    juce::String k;
    for (auto* name : { "type", "wave", "c1", "c2", "c3", "mat" })
        k << juce::String (op (name)) << " ";
    return k;
}

juce::StringArray TypeView::labels() const
{
    switch (juce::roundToInt (op ("type")))
    {
        case Modal:
        {
            const auto& material = materials[juce::jlimit (0, numMaterials - 1, juce::roundToInt (op ("mat")))];
            return { juce::String (material.name).toLowerCase() + "  " + middleDot + "  decay "
                     + formatSeconds ((float) decayOf (op ("c1"))) };
        }
        case Pluck:
        {
            juce::String right = "decay " + formatSeconds ((float) decayOf (op ("c2")));
            // The rounded percentage is tested, so a c3 of 0.004 gives 0 and the text is left out
            // rather than reading 0%.
            if (const int excites = juce::roundToInt (100.0f * op ("c3")); excites > 0)
                right << "  " << middleDot << "  input " << excites << "% excites";
            // The order matters: drawPluck puts entry 0 at the right and entry 1 at the left. The
            // other types return a single entry.
            return { right, formatSeconds ((float) simulatedLength (op ("c2"))) };
        }
        case WaveFilter:
        {
            const double fc = restingCutoff (op ("c1"));
            // Small multiples keep one decimal: c1 = 0.2 gives 2^1.4, shown as 2.6, while c1 = 0.5
            // gives 2^3.5, shown as 11.
            const juce::String value = fc < 10.0 ? juce::String (fc, 1) : juce::String (juce::roundToInt (fc));
            return { "cutoff " + juce::String::charToString ((juce::juce_wchar) 0x00d7) + value + " the pitch" };
        }
        default:
            return { OpWaveBank::group (juce::jlimit (0, OpWaveBank::numWaves - 1, juce::roundToInt (op ("wave")))) };
    }
}

void TypeView::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    // The cases must match those in labels, since drawPluck reads a second text that only the
    // Pluck case there supplies.
    switch (juce::roundToInt (op ("type")))
    {
        case Modal: drawModal (g, area, accent); break;
        case Pluck: drawPluck (g, area, accent); break;
        case WaveFilter: drawFilter (g, area, accent); break;
        default: drawWave (g, area, accent); break;
    }
}

void TypeView::drawWave (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const int wave = juce::jlimit (0, OpWaveBank::numWaves - 1, juce::roundToInt (op ("wave")));
    const float* table = OpWaveBank::get().mip (wave, 0);
    const auto [strip, plot] = splitLabel (area);
    const float x = plot.getX(), hp = plot.getHeight();
    const float cy = plot.getY() + 0.5f * hp;

    centreLine (g, plot);

    // The width shows exactly one cycle.
    const int n = (int) plot.getWidth();
    juce::Path path;
    // A sample of 1 reaches 0.44 of the height above the centre, which leaves a margin at the top
    // and bottom. The minus sign is there because y grows downwards.
    path.startNewSubPath (x, cy - 0.44f * hp * table[0]);
    for (int i = 1; i <= n; ++i)
        path.lineTo (x + (float) i, cy - 0.44f * hp * table[std::min (cycle * i / std::max (n, 1), cycle - 1)]);
    drawGlow (g, path, accent, 1.8f, 2);

    label (g, strip, labels()[0], juce::Justification::topRight);
}

void TypeView::drawFilter (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const int wave = juce::jlimit (0, OpWaveBank::numWaves - 1, juce::roundToInt (op ("wave")));
    const float* harmonics = harmonicsOf (wave);
    // Columns are drawn relative to the strongest harmonic. For a silent wave the peak stays 0 and
    // the column loop does not run, which avoids a division by zero.
    float peak = 0.0f;
    for (int k = 0; k < numHarmonics; ++k)
        peak = std::max (peak, harmonics[k]);

    // Cutoffs as multiples of the operator's pitch, at rest and at full envelope.
    const float c1 = op ("c1"), c2 = op ("c2"), c3 = op ("c3");
    const double fc = restingCutoff (c1);
    // The envelope adds up to six octaves at c3 = 1, on top of the seven that c1 spans.
    const double fe = std::exp2 (7.0 * c1 + 6.0 * c3);
    // Damping falls from 2 at c2 = 0 to 0.1 at c2 = 1. At the cutoff the response is 1 / q, so it
    // goes from about -6 dB to +20 dB.
    const double q = 2.0 - 1.9 * c2;

    const auto [strip, plot] = splitLabel (area);
    const float x = plot.getX(), w = plot.getWidth(), yp = plot.getY(), hp = plot.getHeight();
    // Seven octaves across the width: harmonic 1 sits at the left edge, 2 at a seventh of the
    // width, and 128 would sit at the right edge.
    const auto X = [&] (double k) { return x + (float) std::log2 (k) * w / 7.0f; };
    // The plot runs from +12 dB at the top to -54 dB at the bottom, so 0 dB lies 12/66 of the way
    // down. Levels outside are held at the edges, which flattens a strong resonance.
    const auto Y = [&] (float level) { return juce::jlimit (yp, yp + hp, yp + (12.0f - level) / 66.0f * hp); };
    // Magnitude in dB of a second-order low-pass at multiple k of the pitch with cutoff c. Well
    // above the cutoff it falls 12 dB per octave.
    const auto R = [q] (double k, double c)
    {
        const double rho = k / c;
        return dB (1.0 / std::sqrt ((1.0 - rho * rho) * (1.0 - rho * rho) + (q * rho) * (q * rho)));
    };

    // Each unfiltered harmonic shows behind its filtered part.
    for (int k = 1; k <= numHarmonics && peak > 0.0f; ++k)
    {
        // A thousandth of the peak is -60 dB, already under the bottom of the plot.
        if (harmonics[k - 1] < 0.001f * peak)
            continue;
        const float level = dB (harmonics[k - 1] / peak);
        const float column = X (k);
        g.setColour (Theme::dim.withAlpha (0.6f));
        g.drawLine (column, yp + hp, column, Y (level), 1.6f);
        g.setColour (accent.withAlpha (0.9f));
        // Levels are in dB, so adding the filter's response multiplies the magnitudes.
        g.drawLine (column, yp + hp, column, Y (level + R (k, fc)), 1.6f);
    }

    const auto curveFor = [&] (double c)
    {
        juce::Path path;
        const int n = (int) w;
        for (int i = 0; i <= n; ++i)
        {
            // The inverse of X: pixel i stands for the multiple 2^(7i / w), so the curve lines up
            // with the columns.
            const juce::Point<float> p (x + (float) i, Y (R (std::exp2 (7.0 * i / std::max (w, 1.0f)), c)));
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        return path;
    };

    // The dashed curve is drawn only when the envelope raises the cutoff by more than 5%, which
    // needs c3 above about 0.012. Below that the two curves would nearly coincide.
    if (fe > 1.05 * fc)
    {
        juce::Path dashed;
        const float dashes[] = { 3.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, curveFor (fe), dashes, 2);
        g.setColour (Theme::text.withAlpha (0.35f));
        g.fillPath (dashed);
    }
    drawGlow (g, curveFor (fc), Theme::text, 1.4f, 1);

    label (g, strip, labels()[0], juce::Justification::topRight);
}

void TypeView::drawPluck (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const float c1 = op ("c1"), c2 = op ("c2");
    const auto [strip, plot] = splitLabel (area);
    const int n = std::max ((int) plot.getWidth(), 1);

    // The string at 110 Hz, simulated at 11025 samples per second.
    const double length = simulatedLength (c2);
    const double shownDecay = decayOf (c2);

    // columns starts at 0 while n is at least 1, so the first draw always simulates. Length and
    // decay time follow from c2 alone and need no test of their own.
    if (pluck.brightness != c1 || pluck.decay != c2 || pluck.columns != n)
    {
        ++simulations;
        pluck.brightness = c1;
        pluck.decay = c2;
        pluck.columns = n;

        // Noise smoothed more the darker the pluck.
        float ring[256] {};
        // The fixed seed gives the same noise on each run, so the picture changes only with its
        // inputs.
        juce::Random random (3);
        float s = 0.0f;
        for (int i = 0; i <= 100; ++i)
        {
            // The smoothing factor runs from 0.05 at c1 = 0 to 1 at c1 = 1, where the noise passes
            // unsmoothed.
            s += (2.0f * random.nextFloat() - 1.0f - s) * (0.95f * c1 * c1 + 0.05f);
            ring[i] = s;
        }

        // A one-pole low-pass in the loop, its loss and phase lag at the loop frequency compensated.
        const double b = 0.8 * c1 + 0.2;
        // Real and imaginary parts of the filter's denominator at the loop frequency; 0.998036 and
        // 0.0626483 are the cosine and sine of 0.0626894. At c1 = 1, b is 1, so there is no lag
        // and no loss.
        const double re = 1.0 - 0.998036 * (1.0 - b), im = 0.0626483 * (1.0 - b);
        const double lag = std::atan2 (im, re);
        // The power is the loss per trip that adds up to 60 dB over the decay time: for 0.707 s,
        // about 0.915. Dividing by the filter's own gain makes up for its loss. The filter passes
        // a constant level unchanged, so the cap of 0.9995 keeps the loop dying away.
        const double gain = std::min (std::pow (10.0, -3.0 / (110.0 * shownDecay)) / (b / std::sqrt (re * re + im * im)), 0.9995);

        std::vector<float> env ((size_t) n, 0.0f), edge ((size_t) n, 0.0f);
        const int steps = (int) (11025.0 * length);
        double lp = 0.0, previous = 0.0;
        for (int j = 101; j <= steps + 100; ++j)
        {
            // The loop period of 100.22727 samples, shortened by the filter's lag (0.0626894 is 2 pi / 100.22727).
            double pos = j + lag / 0.0626894 - 100.22727;
            while (pos < 0.0)
                pos += 256.0;
            // The read position falls between samples, so two neighbours are blended. The mask
            // with 255 wraps indices and relies on the ring holding 256 samples.
            const int i = (int) pos;
            const double t = pos - i;
            const double a = ring[i & 255];
            const double v = a + (ring[(i + 1) & 255] - a) * t;
            lp += (v - lp) * b;
            ring[j & 255] = (float) (gain * lp);
            // Spreads the steps evenly over the n columns. The product is formed in 64 bits so
            // that a long simulation on a wide plot cannot overflow.
            const auto c = (size_t) std::min ((int) ((long long) (j - 101) * n / steps), n - 1);
            env[c] = std::max (env[c], (float) std::fabs (v));
            // The largest jump between successive samples follows the high partials, so this curve
            // sinks faster than the body as the string loses brightness.
            edge[c] = std::max (edge[c], (float) std::fabs (v - previous));
            previous = v;
        }

        // Levels over a 48 dB range below the first column.
        const float nE = std::max (env[0], 1.0e-6f), nD = std::max (edge[0], 1.0e-6f);
        pluck.body.resize ((size_t) n);
        pluck.edge.resize ((size_t) n);
        for (size_t c = 0; c < (size_t) n; ++c)
        {
            // A column 24 dB below the first gives 0.5, one 48 dB or more below gives 0, and one
            // louder than the first is held at 1.
            pluck.body[c] = juce::jlimit (0.0f, 1.0f, dB (env[c] / nE) / 48.0f + 1.0f);
            pluck.edge[c] = juce::jlimit (0.0f, 1.0f, dB (edge[c] / nD) / 48.0f + 1.0f);
        }
    }

    const float x = plot.getX();
    const float cy = plot.getY() + 0.5f * plot.getHeight(), hh = 0.46f * plot.getHeight();
    juce::Path body, outline, brightness;
    body.startNewSubPath (x, cy);
    for (int c = 0; c < n; ++c)
        body.lineTo (x + (float) c, cy - hh * pluck.body[(size_t) c]);
    // Returns along the mirrored lower edge, so that closing the path makes a filled shape
    // symmetric about the centre.
    for (int c = n - 1; c >= 0; --c)
        body.lineTo (x + (float) c, cy + hh * pluck.body[(size_t) c]);
    body.closeSubPath();
    outline.startNewSubPath (x, cy - hh * pluck.body[0]);
    brightness.startNewSubPath (x, cy - 0.8f * hh * pluck.edge[0]);
    for (int c = 1; c < n; ++c)
    {
        outline.lineTo (x + (float) c, cy - hh * pluck.body[(size_t) c]);
        brightness.lineTo (x + (float) c, cy - 0.8f * hh * pluck.edge[(size_t) c]);
    }

    g.setColour (accent.withAlpha (0.28f));
    g.fillPath (body);
    drawGlow (g, outline, accent, 1.6f, 2);
    g.setColour (Theme::text.withAlpha (0.55f));
    g.strokePath (brightness, juce::PathStrokeType (1.0f));

    const auto texts = labels();
    label (g, strip, texts[0], juce::Justification::topRight);
    label (g, strip, texts[1], juce::Justification::topLeft);
}

void TypeView::drawModal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const auto& material = materials[juce::jlimit (0, numMaterials - 1, juce::roundToInt (op ("mat")))];
    const float c2 = op ("c2"), c3 = op ("c3");
    const auto [strip, plot] = splitLabel (area);
    const float x = plot.getX(), w = plot.getWidth(), yp = plot.getY(), hp = plot.getHeight();

    g.setColour (Theme::edge.withAlpha (0.6f));
    // The lines mark ratios 1, 2, 4, 8 and 16, one octave apart on the scale used for the modes
    // below.
    for (int k = 1; k <= 5; ++k)
        g.drawVerticalLine ((int) (x + (float) k * w / 6.0f), yp, yp + hp);

    // Six octaves, ratio 0.5 at the left edge to 32 at the right.
    for (size_t i = 0; i < material.ratios.size(); ++i)
    {
        // Spread stretches the modes away from the fundamental; damping weakens the higher ones.
        const float r = std::max ((material.ratios[i] - 1.0f) * (c3 + 0.5f) + 1.0f, 0.1f);
        // The fundamental, at r = 1, keeps weight 1 whatever the damping; with c2 = 0.5 a mode at
        // r = 4 drops to 0.25. This weight sets only the opacity, not the height.
        const float a = std::pow (r, -2.0f * c2);
        const float mx = x + (std::log2 (r) + 1.0f) * w / 6.0f;
        // A mode without a gain entry counts as silent.
        const float gainOf = i < material.gains.size() ? material.gains[i] : 0.0f;
        // Heights cover 36 dB, so -18 dB reaches half way. The lower limit of 0.08 leaves a short
        // stub for silent modes.
        const float level = juce::jlimit (0.08f, 1.0f, dB (gainOf) / 36.0f + 1.0f);
        const float my = yp + hp - level * hp;
        // 0.3625 is what the formula gives at a = 0.15, so opacity stops falling there and heavily
        // damped modes stay visible.
        g.setColour (accent.withAlpha (a < 0.15f ? 0.3625f : std::min (a, 1.0f) * 0.75f + 0.25f));
        g.drawLine (mx, yp + hp, mx, my, 2.0f);
        g.fillEllipse (mx - 2.0f, my - 2.0f, 4.0f, 4.0f);
    }

    label (g, strip, labels()[0], juce::Justification::topRight);
}

} // namespace Orb::UI
