#include "synth/ui/FilterGraph.h"

#include "synth/ParamId.h"
#include "synth/Vocabulary.h"
#include "synth/ui/Theme.h"

#include <cmath>
#include <complex>

namespace Orb::UI
{
namespace
{
// Three formants in hertz per vowel, as the engine's vowel filter has them.
const double vowelFormants[5][3] = {
    { 730.0, 1090.0, 2440.0 },
    { 530.0, 1840.0, 2480.0 },
    { 270.0, 2290.0, 3010.0 },
    { 570.0, 840.0, 2410.0 },
    { 300.0, 870.0, 2240.0 },
};

// The engine scales the sum of its formant band-passes by this gain.
constexpr double vowelGain = 4.0;

// 20 log10 (m), floored at -100.
double levelOf (double m)
{
    return m > 0.0 ? std::max (20.0 * std::log10 (m), -100.0) : -100.0;
}

// Band-pass of unit peak with damping q, at ratio r of its centre, with its phase:
// the formants add as the engine sums their outputs, not as magnitudes.
std::complex<double> bandPass (double r, double q)
{
    const std::complex<double> qr (0.0, q * r);
    return qr / (1.0 - r * r + qr);
}
} // namespace

FilterGraph::FilterGraph (OrbalinProcessor& p, int pathIndex) : Graph (p), path (pathIndex)
{
}

juce::String FilterGraph::key()
{
    return juce::String (param (ParamId::path (path, "ft"))) + ","
         + juce::String (param (ParamId::path (path, "cut"))) + ","
         + juce::String (param (ParamId::path (path, "res")));
}

double FilterGraph::response (int type, double f, double cut, double res)
{
    cut = std::max (cut, 1.0);
    const double r = f / cut;
    const double delta = 2.0 - 2.0 * res;
    const double denominator = std::sqrt ((1.0 - r * r) * (1.0 - r * r) + (delta * r) * (delta * r));
    switch (type)
    {
        case LowPass: return 1.0 / denominator;
        case BandPass: return delta * r / denominator;
        case HighPass: return r * r / denominator;
        case Notch: return std::fabs (1.0 - r * r) / denominator;
        case Comb:
        {
            // A feedback comb whose loop period is 1 / cut.
            const double g = std::min (res, 0.97);
            return 0.5 / std::sqrt (1.0 + g * g - 2.0 * g * std::cos (juce::MathConstants<double>::twoPi * f / cut));
        }
        case Vowel:
        {
            // 40 Hz gives the first vowel and 14 kHz the fifth (5.857933 is ln 350).
            const double v = juce::jlimit (0.0, 4.0, 4.0 * std::log (cut / 40.0) / 5.857933);
            const int i0 = std::min ((int) v, 3);
            const double phi = v - i0;
            const double q = 2.0 - 2.0 * std::min (0.27 * res + 0.7, 0.96);
            std::complex<double> b[3];
            for (int k = 0; k < 3; ++k)
                b[k] = bandPass (f / (vowelFormants[i0][k] * (1.0 - phi) + vowelFormants[i0 + 1][k] * phi), q);
            return vowelGain * std::abs (b[0] + 0.6 * b[1] + 0.35 * b[2]);
        }
        default: return 1.0;
    }
}

void FilterGraph::draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const int mode = juce::roundToInt (param (ParamId::path (path, "ft")));
    const double cut = param (ParamId::path (path, "cut"));
    const double res = param (ParamId::path (path, "res"));
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setColour (Theme::edge.withAlpha (0.6f));
    const double decades = std::log (1000.0);
    for (double f : { 5.0, 50.0, 500.0 })
    {
        const int column = (int) (x + w * std::log (f) / decades);
        g.drawVerticalLine (column, y, y + h);
    }
    g.drawHorizontalLine ((int) (y + h * 18.0f / 54.0f), x, x + w);

    juce::Path curve;
    const int n = (int) w;
    for (int i = 0; i <= n; ++i)
    {
        const double f = 20.0 * std::pow (1000.0, n > 0 ? (double) i / n : 0.0);
        const double level = levelOf (response (mode, f, cut, res));
        const float py = y + h * (float) (level < -36.0 ? 54.0 : 18.0 - std::min (level, 18.0)) / 54.0f;
        if (i == 0)
            curve.startNewSubPath (x, py);
        else
            curve.lineTo (x + (float) i, py);
    }

    fillUnder (g, curve, area, accent);
    drawGlow (g, curve, accent, 1.8f, 2);

    g.setColour (Theme::dim);
    g.setFont (Theme::font (9.5f));
    g.drawText (filterNames[juce::jlimit (0, numFilterTypes - 1, mode)], juce::Rectangle<float> (x, y, w, std::min (h, 12.0f)),
                juce::Justification::topRight, false);
}

} // namespace Orb::UI
