// Renders converted DX7 voices the way a DX7 reference is made, for comparing by ear or by script:
// a fresh processor per render, no effects or levelling, the key at velocity 100 held 1.0 s, key-up,
// 1.0 s more, 48 kHz, the mean of both channels. Writes POS-NOTE.wav (32-bit float, mono) for the
// keys 48, 60 and 72 and prints each render's level, how much the master stage's soft clip took off
// its peak, its brightness and its tail.
// Usage: bench_fidelity BANK.syx OUTDIR [voices]  (voices: how many from the start, default 32)
#include <juce_audio_formats/juce_audio_formats.h>

#include "dx7/DX7.h"
#include "dx7/DX7Convert.h"
#include "synth/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;
constexpr int holdSamples = 48000;
constexpr int totalSamples = 96000;
constexpr int keys[] = { 48, 60, 72 };

std::vector<float> render (const DX::Voice& voice, int key)
{
    OrbalinProcessor p;
    p.prepareToPlay (rate, block);
    DX::convert (voice, p, DX::Options {});

    std::vector<float> mono ((size_t) totalSamples);
    juce::AudioBuffer<float> buffer (2, block);

    // 96000 samples make 187.5 blocks, so the last pass starts at 95744 and renders a full block
    // of which only 256 samples are kept.
    for (int start = 0; start < totalSamples; start += block)
    {
        juce::MidiBuffer midi;
        if (start == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        // The half-open test matches exactly one block, so the key-up is sent once: in the block
        // starting at 47616, at offset 384.
        if (holdSamples >= start && holdSamples < start + block)
            midi.addEvent (juce::MidiMessage::noteOff (1, key), holdSamples - start);

        buffer.clear();
        p.processBlock (buffer, midi);

        const int n = std::min (block, totalSamples - start);
        for (int i = 0; i < n; ++i)
            mono[(size_t) (start + i)] = 0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i));
    }
    return mono;
}

bool write (const std::vector<float>& samples, const juce::File& file)
{
    // A JUCE file output stream appends to a file that exists, so an earlier render has to go
    // first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream once it has been created, and deletes it. Releasing it any
    // earlier would leak it when createWriterFor fails; not releasing it would delete it twice.
    stream.release();

    const float* channels[] = { samples.data() };
    return writer->writeFromFloatArrays (channels, 1, (int) samples.size());
}

// Takes an amplitude, not a power. The floor turns digital silence into -200 dB instead of minus
// infinity.
double db (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-10)); }

// The master stage ends in 0.89 tanh (y): what the curve took off a peak of the output, in dB.
double compressionDb (double peak)
{
    // Undoes the curve: atanh gives back y, and y over tanh (y) is the gain lost. A peak of 0.445
    // gives 0.5, atanh 0.549, ratio 1.099, so about 0.8 dB. The cap keeps atanh finite for peaks
    // at or above 0.89, which limits the result to about 17 dB.
    const double shaped = std::min (peak / 0.89, 0.999999);
    return shaped > 1.0e-9 ? db (std::atanh (shaped) / shaped) : 0.0;
}

// Covers from up to but not including to; both must lie within x. An empty range gives 0.
double rms (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];
    return std::sqrt (sum / std::max (1, to - from));
}

// The frequency of a sine with the same ratio of first-difference RMS to RMS, over 0.05..1.0 s.
double brightnessHz (const std::vector<float>& x)
{
    double s = 0.0, d = 0.0;
    for (int i = 2400; i < holdSamples; ++i)
    {
        s += (double) x[(size_t) i] * x[(size_t) i];
        const double diff = (double) x[(size_t) i] - x[(size_t) i - 1];
        d += diff * diff;
    }
    if (s <= 0.0)
        return 0.0;
    // For a sine of frequency f the ratio is 2 sin (pi f / rate), solved here for f. Equal sums d
    // and s give asin (0.5), a sixth of pi, and so 8000 Hz. The cap keeps asin in its domain, so
    // the result never passes 24 kHz.
    return 2.0 * rate / juce::MathConstants<double>::twoPi * std::asin (std::min (1.0, 0.5 * std::sqrt (d / s)));
}

struct Figures
{
    // afterKeyUpDb is relative to heldDb, so -20 means 20 dB below the held level; peakDb and
    // heldDb are relative to an amplitude of 1.
    double peakDb, compressionDb, heldDb, afterKeyUpDb, brightness, brightnessOverPitch;
};

// Needs a render that reaches at least 5280 samples past key-up. The peak covers the whole render,
// while the held level skips the first 50 ms.
Figures measure (const std::vector<float>& x, int key)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::max (peak, std::abs (v));

    const double held = rms (x, 2400, holdSamples);
    const double after = rms (x, holdSamples + 4320, holdSamples + 5280); // 90..110 ms after key-up
    const double pitch = 440.0 * std::pow (2.0, (key - 69) / 12.0);
    const double bright = brightnessHz (x);
    return { db (peak), compressionDb (peak), db (held), db (after) - db (held), bright, bright / pitch };
}

// Takes a copy, so sorting leaves the caller's order alone. With an even count it returns the
// upper of the two middle values: 3 for 1, 2, 3, 4.
double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc < 3)
    {
        std::printf ("usage: bench_fidelity BANK.syx OUTDIR [voices]\n");
        return 1;
    }

    juce::String error;
    auto voices = DX::read (juce::File (juce::String (argv[1])), error);
    if (voices.empty())
    {
        std::printf ("%s: %s\n", argv[1], error.toRawUTF8());
        return 1;
    }
    const int wanted = argc > 3 ? std::max (1, std::atoi (argv[3])) : 32;
    // Only ever shortens the list: asking for more voices than the bank holds renders them all.
    voices.resize (std::min (voices.size(), (size_t) wanted));

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2])));
    if (! out.createDirectory())
    {
        std::printf ("cannot make the folder %s\n", out.getFullPathName().toRawUTF8());
        return 1;
    }

    std::vector<double> peaks, compressions, brightness, tails;
    int silent = 0, clipped = 0, goneAtKeyUp = 0;
    std::printf ("pos name        key  peak dB  clip dB  held dB  at +0.1 s  brightness Hz (x pitch)\n");

    for (size_t i = 0; i < voices.size(); ++i)
    {
        for (const int key : keys)
        {
            const auto x = render (voices[i], key);
            const int pos = (int) i + 1;
            if (! write (x, out.getChildFile (juce::String (pos) + "-" + juce::String (key) + ".wav")))
            {
                std::printf ("cannot write into %s\n", out.getFullPathName().toRawUTF8());
                return 1;
            }

            const auto f = measure (x, key);
            std::printf ("%3d %-10s %4d %8.1f %8.2f %8.1f %10.1f %10.0f (x%.1f)\n", pos, voices[i].name.toRawUTF8(), key,
                         f.peakDb, f.compressionDb, f.heldDb, f.afterKeyUpDb, f.brightness, f.brightnessOverPitch);

            // A silent render still has its file and its printed row, but stays out of the
            // summary. With both levels at the -200 dB floor its tail would read as 0 dB, as if
            // the note had not faded at all.
            if (f.heldDb < -80.0)
            {
                ++silent;
                continue;
            }
            clipped += f.peakDb > 0.0 ? 1 : 0;
            goneAtKeyUp += f.afterKeyUpDb < -60.0 ? 1 : 0;
            peaks.push_back (f.peakDb);
            compressions.push_back (f.compressionDb);
            brightness.push_back (f.brightnessOverPitch);
            tails.push_back (f.afterKeyUpDb);
        }
    }

    const auto minmax = [] (const std::vector<double>& v)
    {
        // minmax_element returns the end iterator for an empty list, which must not be
        // dereferenced; this happens when every render was silent.
        if (v.empty())
            return std::make_pair (0.0, 0.0);
        const auto [lo, hi] = std::minmax_element (v.begin(), v.end());
        return std::make_pair (*lo, *hi);
    };
    const auto [peakLo, peakHi] = minmax (peaks);
    const auto [brightLo, brightHi] = minmax (brightness);
    const auto [clipLo, clipHi] = minmax (compressions);

    // The 3 stands for the number of keys and has to change along with that array.
    std::printf ("renders %d: silent %d, above full scale %d, gone 0.1 s after key-up %d\n",
                 (int) voices.size() * 3, silent, clipped, goneAtKeyUp);
    std::printf ("peak dB median %.1f (%.1f .. %.1f); brightness x pitch median %.1f (%.1f .. %.1f); "
                 "level 0.1 s after key-up median %.1f dB\n",
                 median (peaks), peakLo, peakHi, median (brightness), brightLo, brightHi, median (tails));
    std::printf ("soft clip on the peak: median %.2f dB, largest %.2f dB (from %.2f)\n", median (compressions), clipHi, clipLo);
    return 0;
}
