#include <gtest/gtest.h>

#include "synth/Effects.h"
#include "synth/Vocabulary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

Orb::FxSettings fxOf (int type, float p1, float p2, float p3, float mix, float seconds = 0.3f)
{
    Orb::FxSettings fx;
    fx.type = type;
    fx.p1 = p1;
    fx.p2 = p2;
    fx.p3 = p3;
    fx.mix = mix;
    fx.seconds = seconds;
    return fx;
}

std::unique_ptr<Orb::FxSlot> preparedSlot (double sr = rate)
{
    auto slot = std::make_unique<Orb::FxSlot>();
    slot->prepare (sr);
    return slot;
}

// Runs a slot over a signal in engine-sized chunks and returns the processed copy.
Stereo run (Orb::FxSlot& slot, const Orb::FxSettings& fx, Stereo signal, int chunk = 512)
{
    for (size_t pos = 0; pos < signal.size(); pos += (size_t) chunk)
    {
        const int n = (int) std::min ((size_t) chunk, signal.size() - pos);
        slot.process (signal.left.data() + pos, signal.right.data() + pos, n, fx);
    }
    return signal;
}

Stereo impulse (size_t n, float l = 1.0f, float r = 1.0f)
{
    Stereo s (n);
    s.left[0] = l;
    s.right[0] = r;
    return s;
}

Stereo sine (double hz, size_t n, float amp = 0.5f, double sr = rate)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amp * (float) std::sin (twoPi * hz * (double) i / sr);
    return s;
}

Stereo noise (size_t n, float amp, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-amp, amp);
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = dist (gen);
        s.right[i] = dist (gen);
    }
    return s;
}

// Largest absolute value of a channel from sample `from` on.
float peakFrom (const std::vector<float>& x, size_t from)
{
    float p = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

double rms (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (to - from));
}

std::vector<size_t> nonZeroPositions (const std::vector<float>& x, float threshold = 1.0e-6f)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            at.push_back (i);
    return at;
}

size_t ms (double milliseconds, double sr = rate) { return (size_t) std::lround (milliseconds * sr / 1000.0); }
} // namespace

// ---------------------------------------------------------------------------------------------
// The slot frame: None, unprepared slots, type changes and dry/wet mixing.

TEST (FxSlot, NoneLeavesTheBusBitIdentical)
{
    auto slot = preparedSlot();
    const auto input = noise (4000, 1.5f, 1);

    // Also after another type has left state behind.
    run (*slot, fxOf (Orb::FxType::Delay, 0.5f, 0.9f, 0.5f, 1.0f, 0.01f), noise (2000, 1.0f, 2));
    const auto out = run (*slot, fxOf (Orb::FxType::None, 1.0f, 1.0f, 1.0f, 1.0f), input);

    EXPECT_EQ (out.left, input.left);
    EXPECT_EQ (out.right, input.right);
    EXPECT_EQ (slot->getCurrentType(), 0);
}

TEST (FxSlot, UnpreparedSlotLeavesTheAudioAlone)
{
    Orb::FxSlot slot;
    EXPECT_EQ (slot.getCurrentType(), -1);
    EXPECT_EQ (slot.getSampleRate(), 48000.0);

    const auto input = noise (600, 1.0f, 3);
    for (int type = 1; type < Orb::numFxTypes; ++type)
    {
        const auto out = run (slot, fxOf (type, 0.7f, 0.7f, 0.7f, 1.0f), input);
        EXPECT_EQ (out.left, input.left) << type;
        EXPECT_EQ (out.right, input.right) << type;
    }
}

TEST (FxSlot, PrepareStoresTheRateAndForcesAResetOnTheNextCall)
{
    auto slot = preparedSlot (44100.0);
    EXPECT_EQ (slot->getSampleRate(), 44100.0);
    EXPECT_EQ (slot->getCurrentType(), -1);

    run (*slot, fxOf (Orb::FxType::Delay, 0.5f, 0.5f, 0.5f, 0.5f), Stereo (10));
    EXPECT_EQ (slot->getCurrentType(), Orb::FxType::Delay);

    slot->prepare (96000.0);
    EXPECT_EQ (slot->getSampleRate(), 96000.0);
    EXPECT_EQ (slot->getCurrentType(), -1);
}

TEST (FxSlot, TypeChangeClearsTheDelayLinesAndTheTimeGlide)
{
    auto slot = preparedSlot();
    const auto delay = fxOf (Orb::FxType::Delay, 0.0f, 1.0f, 0.0f, 1.0f, 0.05f);

    // A long-feedback delay full of signal...
    run (*slot, delay, noise (9600, 1.0f, 4));

    // ... then one chunk of Drive, and back to Delay with a different time.
    run (*slot, fxOf (Orb::FxType::Drive, 0.5f, 0.5f, 0.0f, 1.0f), Stereo (64));
    auto back = delay;
    back.seconds = 0.02f;
    const auto out = run (*slot, back, impulse (4800));

    // Nothing of the old lines remains, and the echo lands at the new time at once.
    const auto at = nonZeroPositions (out.left);
    ASSERT_FALSE (at.empty());
    EXPECT_EQ (at.front(), ms (20.0));
    EXPECT_FLOAT_EQ (out.left[ms (20.0)], 1.0f);
    EXPECT_EQ (nonZeroPositions (out.right).front(), ms (20.0));
}

TEST (FxSlot, NoneAndBackStopsTheReverbTail)
{
    auto slot = preparedSlot();
    const auto reverb = fxOf (Orb::FxType::Reverb, 1.0f, 0.0f, 0.5f, 1.0f);
    run (*slot, reverb, noise (4800, 1.0f, 5));
    EXPECT_GT (peakFrom (run (*slot, reverb, Stereo (480)).left, 0), 1.0e-3f);

    run (*slot, fxOf (Orb::FxType::None, 0, 0, 0, 0), Stereo (16));
    const auto after = run (*slot, reverb, Stereo (9600));
    EXPECT_EQ (peakFrom (after.left, 0), 0.0f);
    EXPECT_EQ (peakFrom (after.right, 0), 0.0f);
}

TEST (FxSlot, EveryTypeAfterAnyOtherSoundsExactlyAsInANewSlot)
{
    // A type change clears only the storage the new type uses; what another type left elsewhere must never be heard.
    const Orb::FxSettings settings[] = {
        fxOf (Orb::FxType::Drive, 0.7f, 0.4f, 0.0f, 0.8f),       fxOf (Orb::FxType::Chorus, 0.6f, 0.9f, 0.7f, 0.9f),
        fxOf (Orb::FxType::Phaser, 0.5f, 0.8f, 0.9f, 0.7f),      fxOf (Orb::FxType::Delay, 0.0f, 0.9f, 0.6f, 0.8f, 0.03f),
        fxOf (Orb::FxType::Reverb, 0.9f, 0.2f, 0.8f, 0.9f),      fxOf (Orb::FxType::BitCrusher, 0.6f, 0.3f, 0.0f, 0.6f),
        fxOf (Orb::FxType::TiltEq, 0.9f, 0.0f, 0.0f, 1.0f),      fxOf (Orb::FxType::Compressor, 0.8f, 0.3f, 0.4f, 1.0f),
    };
    const auto input = noise (3000, 0.8f, 11);

    for (const auto& second : settings)
    {
        auto fresh = preparedSlot();
        const auto expected = run (*fresh, second, input, 300);
        for (const auto& first : settings)
        {
            auto used = preparedSlot();
            run (*used, first, noise (9000, 1.0f, 12), 300); // fills every buffer that type has
            run (*used, second, noise (700, 1.0f, 13), 300);
            run (*used, fxOf (first.type == second.type ? Orb::FxType::None : first.type, 0.5f, 0.5f, 0.5f, 0.5f),
                 noise (300, 1.0f, 14), 300);
            const auto out = run (*used, second, input, 300);
            ASSERT_EQ (out.left, expected.left) << "type " << second.type << " after " << first.type;
            ASSERT_EQ (out.right, expected.right) << "type " << second.type << " after " << first.type;
        }
    }
}

TEST (FxSlot, HowTheAudioIsCutIntoChunksChangesNoSample)
{
    // Some types work several samples side by side; one sample per call is the plain reference. (The reverb is left
    // out: it renormalises its modulation once per call by design.)
    const Orb::FxSettings settings[] = {
        fxOf (Orb::FxType::Drive, 0.7f, 0.4f, 0.0f, 0.8f),  fxOf (Orb::FxType::Chorus, 0.6f, 0.9f, 0.7f, 0.9f),
        fxOf (Orb::FxType::Chorus, 0.0f, 0.0f, 1.0f, 1.0f), fxOf (Orb::FxType::Phaser, 0.5f, 0.8f, 0.9f, 0.7f),
        fxOf (Orb::FxType::Delay, 0.0f, 0.9f, 0.6f, 0.8f, 0.03f), fxOf (Orb::FxType::BitCrusher, 0.6f, 0.3f, 0.0f, 0.6f),
        fxOf (Orb::FxType::TiltEq, 0.9f, 0.0f, 0.0f, 1.0f), fxOf (Orb::FxType::Compressor, 0.8f, 0.3f, 0.4f, 1.0f),
    };
    for (const double sr : { 8000.0, 44100.0, 96000.0 })
    {
        const auto input = noise (5000, 0.8f, 21);
        for (const auto& fx : settings)
        {
            auto reference = preparedSlot (sr);
            const auto expected = run (*reference, fx, input, 1);
            for (const int chunk : { 3, 8, 13, 64, 100, 512 })
            {
                auto slot = preparedSlot (sr);
                const auto out = run (*slot, fx, input, chunk);
                ASSERT_EQ (out.left, expected.left) << "type " << fx.type << ", rate " << sr << ", chunk " << chunk;
                ASSERT_EQ (out.right, expected.right) << "type " << fx.type << ", rate " << sr << ", chunk " << chunk;
            }
        }
    }
}

TEST (FxSlot, MixZeroLeavesTheSignalUnchangedForEveryType)
{
    const auto input = noise (3000, 1.2f, 6);
    for (int type = 1; type < Orb::numFxTypes; ++type)
    {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (type, 0.8f, 0.6f, 0.9f, 0.0f, 0.01f), input);
        EXPECT_EQ (out.left, input.left) << Orb::fxInfo[type].name;
        EXPECT_EQ (out.right, input.right) << Orb::fxInfo[type].name;
    }
}

TEST (FxSlot, MixBlendsDryAndWetLinearly)
{
    // Half mix of a 2-bit crusher: the average of input and quantised input.
    auto slot = preparedSlot();
    Stereo in (4);
    in.left = { 0.3f, -0.1f, 0.7f, 0.2f };
    in.right = { -0.3f, 0.1f, -0.7f, 0.0f };
    const auto out = run (*slot, fxOf (Orb::FxType::BitCrusher, 1.0f, 0.0f, 0.0f, 0.5f), in);
    const float wetL[] = { 0.5f, 0.0f, 0.5f, 0.0f };
    const float wetR[] = { -0.5f, 0.0f, -0.5f, 0.0f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (out.left[i], 0.5f * in.left[i] + 0.5f * wetL[i]) << i;
        EXPECT_FLOAT_EQ (out.right[i], 0.5f * in.right[i] + 0.5f * wetR[i]) << i;
    }
}

TEST (FxSlot, TypesAboveTheTablePassTheInputThrough)
{
    auto slot = preparedSlot();
    const auto input = noise (1000, 1.0f, 7);
    const auto out = run (*slot, fxOf (12, 0.5f, 0.5f, 0.5f, 0.7f), input);
    for (size_t i = 0; i < input.size(); ++i)
    {
        ASSERT_FLOAT_EQ (out.left[i], input.left[i]) << i;
        ASSERT_FLOAT_EQ (out.right[i], input.right[i]) << i;
    }
}

TEST (FxSlot, OutputStaysFiniteForRandomSettingsInsideTheirRanges)
{
    std::mt19937 gen (20240607);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const double rates[] = { 44100.0, 48000.0, 96000.0 };

    for (double sr : rates)
    {
        for (int type = 0; type < Orb::numFxTypes; ++type)
        {
            auto slot = preparedSlot (sr);
            for (int trial = 0; trial < 6; ++trial)
            {
                // Knob extremes turn up often; synced times may exceed the delay line.
                auto knob = [&] {
                    const float u = unit (gen);
                    return u < 0.15f ? 0.0f : (u > 0.85f ? 1.0f : unit (gen));
                };
                auto fx = fxOf (type, knob(), knob(), knob(), knob(), 0.01f + 1.49f * unit (gen));
                if (trial == 5)
                    fx.seconds = 18.0f;

                const auto input = noise (6000, trial % 2 == 0 ? 4.0f : 0.001f, (unsigned) (trial + 10 * type));
                const auto out = run (*slot, fx, input, 1 + (int) (unit (gen) * 700.0f));
                for (size_t i = 0; i < out.size(); ++i)
                {
                    ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]))
                        << Orb::fxInfo[type].name << " trial " << trial << " sample " << i;
                    ASSERT_LT (std::abs (out.left[i]), 1000.0f) << Orb::fxInfo[type].name;
                    ASSERT_LT (std::abs (out.right[i]), 1000.0f) << Orb::fxInfo[type].name;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Delay

TEST (FxDelay, EchoLandsAtTheSetTimeHeldInsideTheLine)
{
    struct Case
    {
        double sr;
        float seconds;
        size_t expected;
    };
    const Case cases[] = {
        { 48000.0, 0.01f, 480 },     { 48000.0, 0.25f, 12000 }, { 44100.0, 0.5f, 22050 },
        { 48000.0, 0.0f, 1 },        // zero time still delays by one sample
        { 48000.0, 20.0f, 131069 },  // held at mask - 2 of a 131072-sample line
        { 96000.0, 20.0f, 262141 },
    };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot (c.sr);
        const auto out = run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.0f, 0.0f, 1.0f, c.seconds), impulse (c.expected + 100));
        const auto at = nonZeroPositions (out.left);
        ASSERT_EQ (at.size(), 1u) << c.sr << " " << c.seconds;
        EXPECT_EQ (at[0], c.expected) << c.sr << " " << c.seconds;
        EXPECT_FLOAT_EQ (out.left[at[0]], 1.0f);
        EXPECT_EQ (nonZeroPositions (out.right), at);
    }
}

TEST (FxDelay, FeedbackRepeatsTheEchoAtFallingLevels)
{
    auto slot = preparedSlot();
    const auto out = run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.5f, 0.0f, 1.0f, 0.01f), impulse (2000));
    const float fb = 0.92f * 0.5f;
    EXPECT_FLOAT_EQ (out.left[480], 1.0f);
    EXPECT_FLOAT_EQ (out.left[960], fb);
    EXPECT_FLOAT_EQ (out.left[1440], fb * fb);
    EXPECT_FLOAT_EQ (out.right[1440], fb * fb);
}

TEST (FxDelay, FullPingPongAlternatesTheEchoesBetweenSides)
{
    auto slot = preparedSlot();
    const float fb = 0.92f * 0.8f;
    const auto out = run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.8f, 1.0f, 1.0f, 0.01f), impulse (2000, 1.0f, 0.0f));

    // The input enters the left line as a mono sum; echoes then cross sides.
    EXPECT_FLOAT_EQ (out.left[480], 0.5f);
    EXPECT_FLOAT_EQ (out.right[480], 0.0f);
    EXPECT_FLOAT_EQ (out.left[960], 0.0f);
    EXPECT_FLOAT_EQ (out.right[960], 0.5f * fb);
    EXPECT_FLOAT_EQ (out.left[1440], 0.5f * fb * fb);
    EXPECT_FLOAT_EQ (out.right[1440], 0.0f);
}

TEST (FxDelay, TimeChangeGlidesAndSettlesOnTheNewTime)
{
    auto slot = preparedSlot();
    const auto tone = sine (1000.0, ms (300.0));
    run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.0f, 0.0f, 1.0f, 0.1f), tone);

    // From 100 ms to 200 ms: the read position slides, so the tone bends but never jumps.
    const auto bent = run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.0f, 0.0f, 1.0f, 0.2f), tone);
    float largestStep = 0.0f;
    for (size_t i = 1; i < bent.size(); ++i)
        largestStep = std::max (largestStep, std::abs (bent.left[i] - bent.left[i - 1]));
    EXPECT_LT (largestStep, 0.15f);

    // Half a second on, an impulse comes back at the new time.
    run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.0f, 0.0f, 1.0f, 0.2f), Stereo (ms (500.0)));
    const auto out = run (*slot, fxOf (Orb::FxType::Delay, 0.0f, 0.0f, 0.0f, 1.0f, 0.2f), impulse (ms (250.0)));
    EXPECT_NEAR (out.left[ms (200.0)], 1.0f, 1.0e-4f);
}

// ---------------------------------------------------------------------------------------------
// Chorus

TEST (FxChorus, TapsStayInsideTheirDelayRange)
{
    // Impulses every 20 ms over two seconds: each one's echoes must come 5.94 to 15.56 ms later.
    const size_t period = ms (20.0);
    const float settings[][3] = { { 0.0f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 0.5f }, { 1.0f, 0.0f, 0.3f } };
    for (const auto& p : settings)
    {
        auto slot = preparedSlot();
        Stereo in (ms (2000.0));
        for (size_t i = 0; i < in.size(); i += period)
            in.left[i] = in.right[i] = 1.0f;
        const auto out = run (*slot, fxOf (Orb::FxType::Chorus, p[0], p[1], p[2], 1.0f), in);

        // Catmull-Rom reaches one sample before and two after the exact delay.
        const auto lo = (size_t) std::floor (5.94 * 48.0) - 1;
        const auto hi = (size_t) std::ceil (15.56 * 48.0) + 2;
        for (const auto* ch : { &out.left, &out.right })
        {
            const auto at = nonZeroPositions (*ch, 1.0e-5f);
            ASSERT_FALSE (at.empty());
            for (size_t i : at)
            {
                const size_t offset = i % period;
                ASSERT_TRUE (offset >= lo && offset <= hi) << "sample " << i << " offset " << offset;
            }
        }
    }
}

TEST (FxChorus, LowSineComesOutAsThreeTapsOfGain052)
{
    auto slot = preparedSlot();
    const auto out = run (*slot, fxOf (Orb::FxType::Chorus, 0.3f, 0.5f, 0.5f, 1.0f), sine (5.0, ms (1000.0)));
    // Three taps within 16 ms of each other barely cancel at 5 Hz.
    EXPECT_NEAR (peakFrom (out.left, ms (300.0)), 0.5f * 3.0f * 0.52f, 0.01f);
    EXPECT_NEAR (peakFrom (out.right, ms (300.0)), 0.5f * 3.0f * 0.52f, 0.01f);
}

TEST (FxChorus, SpreadSeparatesTheChannels)
{
    const auto in = sine (200.0, ms (1500.0));
    auto channelDifference = [&] (float spread) {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::Chorus, 0.5f, 0.5f, spread, 1.0f), in);
        std::vector<float> diff (out.size());
        for (size_t i = 0; i < out.size(); ++i)
            diff[i] = out.left[i] - out.right[i];
        return rms (diff, ms (100.0), out.size()) / rms (out.left, ms (100.0), out.size());
    };
    // Without spread only the opposite jitter tells the channels apart.
    const double inPhase = channelDifference (0.0f);
    EXPECT_GT (inPhase, 0.0);
    EXPECT_LT (inPhase, 0.3);
    EXPECT_GT (channelDifference (1.0f), 3.0 * inPhase);
}

TEST (FxChorus, DepthZeroStillSweepsByFourTenthsOfAMillisecond)
{
    // Impulses every 20 ms; the first tap's earliest echo wanders over the sweep plus the jitter.
    const size_t period = ms (20.0);
    auto slot = preparedSlot();
    Stereo in (ms (3000.0));
    for (size_t i = 0; i < in.size(); i += period)
        in.left[i] = in.right[i] = 1.0f;
    const auto out = run (*slot, fxOf (Orb::FxType::Chorus, 0.9f, 0.0f, 0.0f, 1.0f), in);

    size_t earliest = period, latest = 0;
    for (size_t start = 0; start + period <= out.size(); start += period)
    {
        size_t first = start;
        while (first < start + period && std::abs (out.left[first]) <= 1.0e-5f)
            ++first;
        ASSERT_LT (first, start + period);
        earliest = std::min (earliest, first - start);
        latest = std::max (latest, first - start);
    }
    // 0.4 ms of sweep and up to 0.12 ms of jitter at 48 samples per millisecond.
    EXPECT_GE (latest - earliest, 17u);
    EXPECT_LE (latest - earliest, 27u);
    EXPECT_GE (earliest, 284u);
}

// ---------------------------------------------------------------------------------------------
// Reverb

namespace
{
// Tail of an impulse through a fully wet reverb; returns the decay in dB between two 100 ms windows.
double reverbDecayDb (float size, float damp, double fromSeconds, double toSeconds, Stereo* keep = nullptr)
{
    auto slot = preparedSlot();
    const auto out = run (*slot, fxOf (Orb::FxType::Reverb, size, damp, 0.5f, 1.0f), impulse ((size_t) ((toSeconds + 0.15) * rate)));
    if (keep != nullptr)
        *keep = out;
    const auto a = (size_t) (fromSeconds * rate), b = (size_t) (toSeconds * rate), w = ms (100.0);
    return 20.0 * std::log10 (rms (out.left, b, b + w) / rms (out.left, a, a + w));
}
} // namespace

TEST (FxReverb, TailDecaysBySixtyDecibelsOverTheDecayTime)
{
    // Size 0: RT 0.25 s; size 0.5: RT 0.25 * sqrt (24) = 1.22 s; Damp 0 keeps every band on RT.
    EXPECT_NEAR (reverbDecayDb (0.0f, 0.0f, 0.1, 0.35), -60.0, 8.0);
    const double rt = 0.25 * std::sqrt (24.0);
    EXPECT_NEAR (reverbDecayDb (0.5f, 0.0f, 0.2, 0.2 + rt / 2.0), -30.0, 5.0);
}

TEST (FxReverb, DampDarkensTheTail)
{
    // Brightness as the level of the first difference against the level of the tail itself.
    auto brightness = [] (float damp) {
        Stereo out;
        reverbDecayDb (0.5f, damp, 0.2, 0.4, &out);
        std::vector<float> diff (out.size());
        for (size_t i = 1; i < out.size(); ++i)
            diff[i] = out.left[i] - out.left[i - 1];
        return rms (diff, ms (400.0), ms (500.0)) / rms (out.left, ms (400.0), ms (500.0));
    };
    EXPECT_LT (brightness (1.0f), 0.5 * brightness (0.0f));
}

TEST (FxReverb, PredelayFollowsSize)
{
    for (float size : { 0.0f, 1.0f })
    {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::Reverb, size, 0.0f, 0.5f, 1.0f), impulse (ms (50.0)));
        const auto first = nonZeroPositions (out.left, 0.0f).front();
        // The diffused input reaches the taps right after the predelay of 4 to 20 ms.
        EXPECT_EQ (first, ms (4.0 + 16.0 * size)) << size;
    }
}

TEST (FxReverb, WidthZeroGivesIdenticalChannels)
{
    auto slot = preparedSlot();
    auto in = noise (ms (300.0), 1.0f, 8);
    const auto out = run (*slot, fxOf (Orb::FxType::Reverb, 0.6f, 0.4f, 0.0f, 1.0f), in);
    EXPECT_EQ (out.left, out.right);

    auto wide = preparedSlot();
    const auto apart = run (*wide, fxOf (Orb::FxType::Reverb, 0.6f, 0.4f, 1.0f, 1.0f), in);
    EXPECT_NE (apart.left, apart.right);
}

TEST (FxReverb, LongestTailStaysFiniteAndEventuallyFades)
{
    auto slot = preparedSlot();
    const auto fx = fxOf (Orb::FxType::Reverb, 1.0f, 0.0f, 1.0f, 1.0f);
    run (*slot, fx, noise (ms (500.0), 1.0f, 9));
    const auto tail = run (*slot, fx, Stereo ((size_t) (14.0 * rate)), 480);
    for (float v : tail.left)
        ASSERT_TRUE (std::isfinite (v));
    // RT 6 s: after 12 s more than 100 dB down from the first second.
    EXPECT_LT (rms (tail.left, tail.size() - ms (500.0), tail.size()), 1.0e-5 * rms (tail.left, 0, ms (500.0)));
}

// ---------------------------------------------------------------------------------------------
// Bit crusher

TEST (FxBitCrusher, QuantisesToTheBitDepth)
{
    struct Case
    {
        float bits; // p1
        float in, out;
    };
    const Case cases[] = {
        { 1.0f, 0.3f, 0.5f },   { 1.0f, 0.25f, 0.5f }, // halves round away from zero
        { 1.0f, -0.25f, -0.5f }, { 1.0f, 0.2f, 0.0f },  { 1.0f, 1.2f, 1.0f },
        { 0.0f, 0.1f, (float) std::round (0.1 * 32768.0) / 32768.0f }, // 16 bits
        { 0.5f, 0.3f, 77.0f / 256.0f },                                 // 9 bits: steps of 1/256
    };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot();
        Stereo in (1);
        in.left[0] = c.in;
        in.right[0] = -c.in;
        const auto out = run (*slot, fxOf (Orb::FxType::BitCrusher, c.bits, 0.0f, 0.0f, 1.0f), in);
        EXPECT_FLOAT_EQ (out.left[0], c.out) << c.bits << " " << c.in;
        EXPECT_FLOAT_EQ (out.right[0], -c.out) << c.bits << " " << c.in;
    }
}

TEST (FxBitCrusher, RateHoldsEachValueForHoldPlusOneSamples)
{
    struct Case
    {
        float rate;
        size_t run;
    };
    for (const auto& c : { Case { 0.0f, 1 }, Case { 1.0f, 32 }, Case { 0.5f, 17 } })
    {
        // A rising ramp: every new sample is a new value unless held.
        Stereo in (200);
        for (size_t i = 0; i < in.size(); ++i)
            in.left[i] = in.right[i] = (float) i / 256.0f;
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::BitCrusher, 0.0f, c.rate, 0.0f, 1.0f), in, 7);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ (out.left[i], in.left[i - i % c.run]) << c.rate << " sample " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// Tilt EQ

TEST (FxTilt, TiltsTrebleAgainstBass)
{
    struct Case
    {
        float tilt;
        double hz;
        float gain, tolerance;
    };
    const Case cases[] = {
        { 0.5f, 30.0, 1.0f, 1.0e-4f },   { 0.5f, 12000.0, 1.0f, 1.0e-4f }, // transparent at the centre
        // +-0.85 around the 800 Hz split, as the one-pole's response at 30 Hz and 12 kHz gives it.
        { 1.0f, 30.0, 0.164f, 0.01f },   { 1.0f, 12000.0, 1.759f, 0.01f },
        { 0.0f, 30.0, 1.849f, 0.01f },   { 0.0f, 12000.0, 0.257f, 0.01f },
    };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::TiltEq, c.tilt, 0.0f, 0.0f, 1.0f), sine (c.hz, ms (400.0), 0.5f));
        // Amplitude from the level: a sampled 12 kHz tone does not show its peak.
        const double gain = rms (out.left, ms (200.0), out.size()) * std::sqrt (2.0) / 0.5;
        EXPECT_NEAR (gain, c.gain, c.tolerance) << c.tilt << " at " << c.hz;
        EXPECT_EQ (out.right, out.left);
    }
}

// ---------------------------------------------------------------------------------------------
// Compressor

TEST (FxCompressor, StaticCurveAtFullAmount)
{
    // Amount 1: threshold down 30 dB, slope 7/8, make-up 19.6875 dB; a held level settles on the curve.
    struct Case
    {
        double inDb, gainDb;
    };
    const Case cases[] = {
        { -40.0, 19.6875 },          // below the knee: make-up only
        { -30.0, 19.6875 - 0.65625 }, // centre of the soft knee
        { -20.0, 19.6875 - 8.75 },
        { 0.0, 19.6875 - 26.25 },
    };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot();
        const float level = (float) std::pow (10.0, c.inDb / 20.0);
        Stereo in (ms (300.0));
        for (size_t i = 0; i < in.size(); ++i)
            in.left[i] = in.right[i] = (i % 2 == 0 ? level : -level);
        const auto out = run (*slot, fxOf (Orb::FxType::Compressor, 1.0f, 0.0f, 0.0f, 1.0f), in);
        const double gainDb = 20.0 * std::log10 (std::abs (out.left.back()) / level);
        EXPECT_NEAR (gainDb, c.gainDb, 0.01) << c.inDb;
        EXPECT_FLOAT_EQ (out.right.back(), out.left.back());
    }
}

TEST (FxCompressor, AmountZeroIsUnityGain)
{
    auto slot = preparedSlot();
    const auto in = noise (4000, 2.0f, 11);
    const auto out = run (*slot, fxOf (Orb::FxType::Compressor, 0.0f, 0.5f, 0.5f, 1.0f), in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_FLOAT_EQ (out.left[i], in.left[i]) << i;
}

TEST (FxCompressor, LouderChannelDrivesBothAndAttackFollowsItsKnob)
{
    // A step from silence to full scale on the left only; the right channel is ducked alike.
    auto settle = [] (float attack) {
        auto slot = preparedSlot();
        Stereo in (ms (300.0));
        for (size_t i = 0; i < in.size(); ++i)
        {
            in.left[i] = 1.0f;
            in.right[i] = 0.01f;
        }
        const auto out = run (*slot, fxOf (Orb::FxType::Compressor, 1.0f, attack, 0.0f, 1.0f), in);
        EXPECT_NEAR (out.right.back() / 0.01f, out.left.back(), 1.0e-4f);
        return out.left;
    };
    const float settled = std::pow (10.0f, (19.6875f - 26.25f) / 20.0f);
    const auto fast = settle (0.0f); // 0.1 ms
    const auto slow = settle (1.0f); // 50 ms
    EXPECT_NEAR (fast[ms (2.0)], settled, 0.01f);
    EXPECT_GT (slow[ms (10.0)], 1.5f * settled);
    EXPECT_NEAR (slow.back(), settled, 0.02f);
}

// ---------------------------------------------------------------------------------------------
// Drive

TEST (FxDrive, SaturatesToItsNormalisedCeiling)
{
    struct Case
    {
        float drive;
        float amp;
        float peak, tolerance;
    };
    const Case cases[] = {
        { 0.0f, 0.01f, 0.01f / 1.12f, 2.0e-4f }, // small signals pass at 1 / (1 + 0.12)
        { 1.0f, 2.0f, 1.0f / 4.0f, 0.01f },      // g = 25 flattens into +-1 / (1 + 3)
        { 0.5f, 2.0f, 1.0f / 2.56f, 0.01f },     // g = 13
    };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot();
        // A 100 Hz tone under the full-open tone filter.
        const auto out = run (*slot, fxOf (Orb::FxType::Drive, c.drive, 1.0f, 0.0f, 1.0f), sine (100.0, ms (200.0), c.amp));
        EXPECT_NEAR (peakFrom (out.left, ms (50.0)), c.peak, c.tolerance) << c.drive;
    }
}

TEST (FxDrive, ToneSetsTheLowPassCorner)
{
    auto gainAt = [] (float tone, double hz) {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::Drive, 0.0f, tone, 0.0f, 1.0f), sine (hz, ms (200.0), 0.01f));
        return peakFrom (out.left, ms (100.0)) / (0.01f / 1.12f);
    };
    // Corner 400 Hz at tone 0, 16 kHz at tone 1.
    EXPECT_NEAR (gainAt (0.0f, 400.0), 0.707f, 0.05f);
    EXPECT_LT (gainAt (0.0f, 4000.0), 0.15f);
    EXPECT_GT (gainAt (1.0f, 4000.0), 0.95f);
}

// ---------------------------------------------------------------------------------------------
// Phaser

TEST (FxPhaser, DepthZeroHoldsTheNotchesOfTheStillStages)
{
    // Depth 0 parks the stages at 200 Hz; at half mix the four of them null where each turns
    // a quarter of pi (82.8 Hz) and three quarters of pi (482.8 Hz), and pass 200 Hz untouched.
    struct Case
    {
        double hz;
        float low, high;
    };
    const Case cases[] = { { 82.84, 0.0f, 0.02f }, { 482.84, 0.0f, 0.02f }, { 200.0, 0.49f, 0.51f } };
    for (const auto& c : cases)
    {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::Phaser, 0.5f, 0.0f, 0.0f, 0.5f), sine (c.hz, ms (500.0), 0.5f));
        const float peak = peakFrom (out.left, ms (250.0));
        EXPECT_GE (peak, c.low) << c.hz;
        EXPECT_LE (peak, c.high) << c.hz;
        EXPECT_FLOAT_EQ (peakFrom (out.right, ms (250.0)), peak);
    }
}

TEST (FxPhaser, SweepMovesTheNotch)
{
    // With depth the notch sweeps away from 82.8 Hz, so that tone comes back for part of each cycle.
    auto slot = preparedSlot();
    const auto out = run (*slot, fxOf (Orb::FxType::Phaser, 1.0f, 1.0f, 0.0f, 0.5f), sine (82.84, ms (2000.0), 0.5f));
    EXPECT_GT (peakFrom (out.left, ms (250.0)), 0.4f);
}

TEST (FxPhaser, FeedbackSharpensTheResponse)
{
    auto peakWith = [] (float feedback) {
        auto slot = preparedSlot();
        const auto out = run (*slot, fxOf (Orb::FxType::Phaser, 0.5f, 0.0f, feedback, 1.0f), sine (200.0, ms (500.0), 0.5f));
        return peakFrom (out.left, ms (250.0));
    };
    // At 200 Hz the four stages turn a full cycle, so feedback adds in phase: 1 / (1 - 0.85).
    EXPECT_NEAR (peakWith (0.0f), 0.5f, 0.01f);
    EXPECT_NEAR (peakWith (1.0f), 0.5f / 0.15f, 0.1f);
}
