// Offline audition: the current patch rendered on a private engine and measured.

#include "synth/PluginProcessor.h"

#include <array>
#include <cmath>

namespace
{
constexpr double auditionRate = 44100.0;
constexpr int auditionBlock = 256;
constexpr double rateOverTwoPi = 7018.732990352584; // 44100 / 2 pi
constexpr juce::int64 auditionSeed = 0x0b1a11;        // the same noise every time: auditions repeat exactly
} // namespace

AuditionResult OrbalinProcessor::audition (const std::vector<int>& notes, double hold, double tail) const
{
    juce::ScopedNoDenormals noDenormals;
    AuditionResult result;

    // One private engine per processor, made on first use; reset, it is exactly a new one.
    if (auditionEngine == nullptr)
    {
        auditionEngine = std::make_unique<Orb::Engine>();
        auditionEngine->prepare (auditionRate, auditionBlock);
    }
    else
    {
        auditionEngine->reset();
    }
    auto& privateEngine = auditionEngine;
    privateEngine->setSeed (auditionSeed);

    Orb::Settings snapshot;
    reader.read (snapshot);

    const auto routing = layout.compile();

    std::array<float, auditionBlock> left {}, right {};

    for (const int note : notes)
        privateEngine->noteOn (note, 0.8f, snapshot, *routing);

    const auto total = (juce::int64) ((hold + tail) * auditionRate);
    const auto release = (juce::int64) (hold * auditionRate);

    double sum = 0.0, sumSquares = 0.0, sumDiffSquares = 0.0;
    float previous = 0.0f;
    float peak = 0.0f;

    for (juce::int64 start = 0; start < total; start += auditionBlock)
    {
        if (release >= start && release < start + auditionBlock)
            for (const int note : notes)
                privateEngine->noteOff (note);

        // The engine never lets a value that is not a finite number out, but it counts each one it caught.
        const auto caughtBefore = privateEngine->nonFiniteCount();
        privateEngine->render (left.data(), right.data(), auditionBlock, snapshot, *routing);
        if (privateEngine->nonFiniteCount() != caughtBefore)
        {
            result.peak = peak;
            result.ok = false;
            return result;
        }

        // Only the requested samples are measured; the rest of the last block is not.
        const int count = (int) std::min<juce::int64> (auditionBlock, total - start);

        for (int i = 0; i < count; ++i)
        {
            const float l = left[(size_t) i];
            const float r = right[(size_t) i];
            const float m = (l + r) * 0.5f;

            if (! std::isfinite (m))
            {
                result.peak = peak;
                result.ok = false;
                return result;
            }

            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
            const double md = m;
            const double diff = md - (double) previous;
            sum += md;
            sumSquares += md * md;
            sumDiffSquares += diff * diff;
            previous = m;
        }
    }

    result.peak = peak;

    if (total > 0)
    {
        result.rms = (float) std::sqrt (sumSquares / (double) total);
        result.dc = (float) std::abs (sum / (double) total);
    }

    if (sumSquares > 1e-12)
        result.brightnessHz = (float) (std::sqrt (sumDiffSquares / sumSquares) * rateOverTwoPi);

    return result;
}
