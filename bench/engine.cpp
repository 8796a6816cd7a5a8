// Speed of the sound engine: 48 kHz, 512-sample blocks, 16 held notes for 20 seconds,
// on one core, for five kinds of patch. Prints the real-time factor and the cost per voice-sample.

#include "synth/Engine.h"
#include "synth/Layout.h"
#include "synth/Routing.h"
#include "synth/Settings.h"
#include "synth/Vocabulary.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <cstdlib>
#include <vector>

namespace
{
// Measures how fast Orb::Engine renders held notes for patches of different character. Each
// builder function fills a Patch, in which the settings and the layout have to agree on their
// indices. run compiles the layout into a routing, starts the notes on a new engine and renders
// block after block, so no run inherits sound from another. main chooses the patches and may
// change the length before the first run.
constexpr double rate = 48000.0;
constexpr int block = 512;
// Not constant like its neighbours, because main may overwrite it from the command line.
double seconds = 20.0;
constexpr int notes = 16;

struct Patch
{
    Orb::Settings settings;
    Orb::Layout layout;
    const char* name = "";

    // Gives the builders a plain base: ring and morph path off, and the same filter and envelope
    // values in every path and definition, used or not. A builder then sets only what differs.
    Patch()
    {
        settings.ring.on = false;
        settings.morph.pon = false;
        settings.morph.x = 0.0f;
        settings.morph.y = 0.0f;
        settings.master = 0.3f;
        for (auto& p : settings.path)
        {
            p.ft = Orb::LowPass;
            p.cut = 9000.0f;
            p.res = 0.1f;
            p.as = 0.9f;
        }
        for (auto& d : settings.def)
        {
            d.a = 0.002f;
            d.d = 1.5f;
            d.s = 0.6f;
            d.r = 0.4f;
        }
    }

    // Places one instance and returns its slot, which link needs later. out is a path index, or -1
    // for an instance that only modulates others. numDefs grows to cover the highest definition
    // used, so op (5, ...) makes it at least 6.
    int op (int def, int col, int row, int out)
    {
        const int slot = layout.addInst (def, col, row);
        layout.inst[(size_t) slot].out = out;
        layout.numDefs = std::max (layout.numDefs, def + 1);
        return slot;
    }

    // The amount lives in the settings at the index that addLink returns from the layout; this is
    // what ties the two together.
    void link (int from, int to, float amount) { settings.link[(size_t) layout.addLink (from, to)] = amount; }
};

/** Six sine operators as DX7 algorithm 1: 2 -> 1, 6 -> 5 -> 4 -> 3, 6 feeding back; 1 and 3 sound. */
Patch dx7Patch()
{
    Patch p;
    p.name = "(a) six-operator DX7 algorithm 1";
    const float ratio[6] = { 1.0f, 2.0f, 1.0f, 3.0f, 1.0f, 7.0f };
    int s[6];
    for (int i = 0; i < 6; ++i)
    {
        p.settings.def[(size_t) i].wave = 0;
        p.settings.def[(size_t) i].ratio = ratio[i];
        // Three columns and two rows give each operator its own cell; i = 4 lands in column 1, row
        // 1. Slots count from 0, so s[1] is operator 2 of the algorithm.
        s[i] = p.op (i, i % 3, i / 3, (i == 0 || i == 2) ? 0 : -1);
    }
    p.link (s[1], s[0], 0.35f);
    p.link (s[5], s[4], 0.3f);
    p.link (s[4], s[3], 0.3f);
    p.link (s[3], s[2], 0.4f);
    p.link (s[5], s[5], 0.5f);
    return p;
}

// Effects are stored four to a path, so indices 0 and 1 are the first two slots of path 0, where
// both sounding operators go.
Patch dx7WithEffects()
{
    Patch p = dx7Patch();
    p.name = "(b) the same with chorus and reverb";
    p.settings.fx[0].type = Orb::Chorus;
    p.settings.fx[1].type = Orb::Reverb;
    p.settings.fx[1].p1 = 0.6f;
    return p;
}

Patch densePatch()
{
    Patch p;
    p.name = "(c) dense: 16 instances, 32 links, 4 paths, ring, morph path, 16 effects";
    p.layout.numDefs = 8;
    for (int d = 0; d < 8; ++d)
    {
        auto& def = p.settings.def[(size_t) d];
        // Definition 3 is a WaveFilter, 6 a Pluck and 7 a Modal; the other five are Wave.
        def.type = d == 3 ? Orb::WaveFilter : (d == 6 ? Orb::Pluck : (d == 7 ? Orb::Modal : Orb::Wave));
        def.wave = (d * 7) % 57;
        def.ratio = Orb::ratios[(size_t) (3 + d)];
        def.lp = d == 2 ? 0.3f : 0.0f;
        def.mat = 2;
    }
    p.settings.mlfo.pmd = 0.2f;
    int s[16];
    // Each of the eight definitions is used twice, once in each row, and i % 4 sends four
    // instances to each path.
    for (int i = 0; i < 16; ++i)
        s[i] = p.op (i % 8, i % 8, i / 8, i % 4);
    for (int k = 0; k < 32; ++k)
    {
        // Links always run from the lower index to the higher, so they form no cycle. k = 1 pairs
        // 1 with 8 and links 1 to 8 at 0.2; k = 3 pairs 3 with 2 and links 2 to 3 at 0.15. The two
        // are never equal, since 4k + 3 is odd and cannot be a multiple of 16.
        const int from = k % 16, to = (k * 5 + 3) % 16;
        if (from < to)
            p.link (s[from], s[to], 0.2f);
        else
            p.link (s[to], s[from], 0.15f);
    }
    const int filters[4] = { Orb::LowPass, Orb::BandPass, Orb::Comb, Orb::Vowel };
    for (int k = 0; k < 4; ++k)
    {
        p.settings.path[(size_t) k].ft = filters[k];
        p.settings.path[(size_t) k].drive = 2.0f;
        p.settings.path[(size_t) k].lfo[0].amt = 0.3f;
        // Spreads the four paths evenly at -0.6, -0.2, 0.2 and 0.6.
        p.settings.path[(size_t) k].pan = -0.6f + 0.4f * (float) k;
    }
    p.settings.ring.on = true;
    p.settings.ring.inA = 0;
    p.settings.ring.inB = 2;
    p.settings.ring.dest = 3;
    p.settings.ring.mix = 0.6f;
    p.settings.morph.pon = true;
    p.settings.morph.pmode = 1;
    p.settings.morph.sync = false;
    p.settings.morph.rate = 0.5f;
    p.settings.morph.ks = false;
    p.settings.morph.voice = true;
    p.layout.points = { { 0.0f, 0.1f, 0.1f }, { 0.25f, 0.9f, 0.2f }, { 0.5f, 0.8f, 0.9f }, { 0.75f, 0.2f, 0.8f } };
    const int types[4][4] = { { Orb::Drive, Orb::Chorus, Orb::Delay, Orb::Reverb },
                              { Orb::Phaser, Orb::Compressor, Orb::TiltEq, Orb::Reverb },
                              { Orb::BitCrusher, Orb::Chorus, Orb::Delay, Orb::Compressor },
                              { Orb::Drive, Orb::Phaser, Orb::Delay, Orb::Reverb } };
    // The flat index is path * 4 + slot, so the Chorus in row 2, slot 1 of the table goes to
    // effect 9.
    for (int path = 0; path < 4; ++path)
        for (int slot = 0; slot < 4; ++slot)
            p.settings.fx[(size_t) (path * 4 + slot)].type = types[path][slot];
    return p;
}

// All instances share definition 0 and go to path 0 without links, so the difference from other
// patches is mostly the cost of Pluck itself.
Patch pluckPatch()
{
    Patch p;
    p.name = "(d) 16 Pluck instances";
    p.settings.def[0].type = Orb::Pluck;
    p.settings.def[0].c2 = 0.8f;
    p.settings.def[0].s = 1.0f;
    for (int i = 0; i < 16; ++i)
        p.op (0, i % 8, i / 8, 0);
    return p;
}

// Built like pluckPatch, with one shared definition and no links, so the two can be compared
// directly.
Patch modalPatch()
{
    Patch p;
    p.name = "(e) 16 Modal instances on the Plate";
    p.settings.def[0].type = Orb::Modal;
    p.settings.def[0].mat = 5;
    p.settings.def[0].c1 = 0.8f;
    p.settings.def[0].s = 1.0f;
    for (int i = 0; i < 16; ++i)
        p.op (0, i % 8, i / 8, 0);
    return p;
}

// The routing is passed by reference to noteOn and to every render call, so it has to stay alive,
// unchanged, until the last block.
void run (Patch patch)
{
    auto routing = patch.layout.compile();
    auto engine = std::make_unique<Orb::Engine>();
    engine->prepare (rate, block);
    engine->setSeed (7);

    std::vector<float> left (block), right (block);
    // Keys 40, 42 and so on up to 70, all different and never released.
    for (int n = 0; n < notes; ++n)
        engine->noteOn (40 + 2 * n, 0.8f, patch.settings, *routing);

    // Rounds down to whole blocks: 20 s gives 1875, while 1 s gives 93 rather than 93.75. audio
    // below is computed from the blocks really rendered.
    const int blocks = (int) (seconds * rate / block);
    int voiceSamples = 0;
    double peak = 0.0;
    const auto start = std::chrono::steady_clock::now();
    {
        // Decaying sounds can reach denormal values, which are very slow on many processors.
        // Flushing them to zero applies to this scope only.
        juce::ScopedNoDenormals noDenormals;
        for (int b = 0; b < blocks; ++b)
        {
            engine->render (left.data(), right.data(), block, patch.settings, *routing);
            // Counted afresh after each block, because a held note may still die away. 16 voices
            // through all 1875 blocks would make 15,360,000 voice-samples.
            voiceSamples += engine->activeVoices() * block;
            peak = std::max (peak, (double) std::fabs (left[0]));
        }
    }
    const double elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const double audio = blocks * (double) block / rate;

    // With that count, 0.5 s of work for 20 s of audio prints 40x and about 32.6 ns. The lower
    // bound of 1 avoids a division by zero if no voice was active.
    std::printf ("%-72s %8.1fx real time %8.2f ns per voice-sample  (%d voices at the end)\n", patch.name,
                 audio / elapsed, elapsed * 1.0e9 / std::max (1, voiceSamples), engine->activeVoices());
    // Shows each line as soon as its patch is done, even when the output goes to a pipe.
    std::fflush (stdout);
}
} // namespace

int main (int argc, char** argv)
{
    // An optional argument picks patches by letter, e.g. "ae".
    const std::string pick = argc > 1 ? argv[1] : "abcde";
    if (argc > 2) // and a second the length in seconds
        seconds = std::max (1.0, std::atof (argv[2]));
    std::printf ("Engine at %.0f Hz, %d-sample blocks, %d held notes for %.0f s, one core\n", rate, block, notes,
                 seconds);
    // Patches run in the order a to e whatever the order of the letters, and unknown letters are
    // ignored.
    if (pick.find ('a') != std::string::npos) run (dx7Patch());
    if (pick.find ('b') != std::string::npos) run (dx7WithEffects());
    if (pick.find ('c') != std::string::npos) run (densePatch());
    if (pick.find ('d') != std::string::npos) run (pluckPatch());
    if (pick.find ('e') != std::string::npos) run (modalPatch());
    return 0;
}
