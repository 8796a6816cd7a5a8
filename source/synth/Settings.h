#pragma once

#include <array>
#include <atomic>

namespace juce
{
class AudioProcessorValueTreeState;
}

namespace Orb
{
/** One output path's settings, in engine units. */
struct PathSettings
{
    struct Lfo
    {
        int shape = 0;      // index into lfoShapeNames
        bool sync = false;
        float rate = 1.0f;  // Hz
        float beats = 1.0f; // synced length
        bool ks = true;     // restart at note-on
        int dest = 0;       // index into lfoTargetNames
        float amt = 0.0f;   // -1..1
    };

    float level = 0.8f;
    float pan = 0.0f;
    float drive = 1.0f;
    int ft = 1; // FilterType
    float cut = 3000.0f;
    float res = 0.2f;
    float kt = 0.5f;
    float fenv = 0.0f; // semitones
    float fa = 0.005f;
    float fd = 0.5f;
    float fs = 0.5f;
    float fr = 0.5f;
    float aa = 0.005f;
    float ad = 0.6f;
    float as = 0.8f;
    float ar = 0.5f;
    std::array<Lfo, 2> lfo {};
};

/** One effect slot's settings. */
struct FxSettings
{
    int type = 0; // FxType
    float p1 = 0.5f;
    float p2 = 0.4f;
    float p3 = 0.5f;
    float mix = 0.35f;
    float seconds = 0.3f; // delay time, already converted from a synced length
};

/** The flat per-block snapshot of every parameter, in engine units, plus the host's tempo and position. */
struct Settings
{
    struct Def
    {
        int wave = 0;
        float ratio = 1.0f; // the frequency ratio itself
        float level = 0.8f;
        float vel = 0.5f;
        float a = 0.005f;
        float d = 0.6f;
        float s = 0.5f;
        float r = 0.5f;
        int type = 0; // OpType
        float c1 = 0.5f;
        float c2 = 0.5f;
        float c3 = 0.5f;
        int mat = 0;
        float pms = 1.0f;
        float ams = 0.0f;
        float cms = 0.0f;
        int lw = 4;
        float lr = 2.0f;
        bool lsync = false;
        float lbeats = 1.0f;
        float ld = 0.0f;
        bool lks = true;
        float lp = 0.0f; // semitones
        float la = 0.0f;
        float lt = 0.0f;
    };

    struct Inst
    {
        float rmul = 1.0f;   // the multiplier itself
        float detune = 0.0f; // cents
        float trim = 1.0f;
    };

    struct MatrixLfo
    {
        int wave = 0;
        float rate = 5.0f;
        bool sync = false;
        float beats = 1.0f;
        float delay = 0.0f;
        bool ks = true;
        float pmd = 0.0f;
        float amd = 0.0f;
        float wpmd = 0.0f;
        float wamd = 0.0f;
        float apmd = 0.0f;
        float aamd = 0.0f;
    };

    struct Ring
    {
        bool on = true;
        int inA = 0;
        int inB = 2;
        bool tapA = false; // true: after filter
        bool tapB = false;
        float blend = 0.0f;
        float offset = 0.0f;
        float dry = 0.0f;
        float gain = 1.0f;
        int dest = 3;
        float amt = 1.0f;
        float mix = 0.5f;
    };

    struct Morph
    {
        int mode = 0; // 0 XY pad, 1 scan
        float x = 0.2f;
        float y = 0.2f;
        float scan = 0.0f;
        bool pon = true;
        int pmode = 1; // 0 envelope, 1 cycle
        float len = 4.0f;
        bool sync = true;
        float rate = 0.25f;
        float beats = 8.0f;
        bool ks = false;
        bool voice = true;
        float amt = 0.85f;
        float wx = 0.0f;
        float wy = 0.0f;
        float px = 0.0f;
        float py = 0.0f;
    };

    Settings();

    std::array<Def, 8> def {};
    std::array<Inst, 16> inst {};
    std::array<float, 32> link {};
    std::array<PathSettings, 4> path {};
    MatrixLfo mlfo {};
    std::array<FxSettings, 16> fx {}; // path * 4 + slot
    Ring ring {};
    PathSettings ringPath {};
    Morph morph {};
    float master = 0.8f;
    float bendRange = 2.0f;

    // Written by the processor from the host before each read.
    double bpm = 120.0;
    double ppq = 0.0;
    bool playing = false;
};

/** Binds once to the parameter tree and copies every parameter into a Settings each block, lock-free. */
class ParamReader
{
public:
    /** One bound parameter: its raw value, and its default plain value, which is read in place of a
        raw value that is not a finite number (a host may write anything). */
    struct Ref
    {
        std::atomic<float>* raw = nullptr;
        float fallback = 0.0f;
    };

    /** The 32 values of one output path: 16 path values, then LFO 1's eight and LFO 2's eight. */
    struct PathRefs
    {
        Ref level, pan, drive, ft;
        Ref cut, res, kt, fenv;
        Ref fa, fd, fs, fr;
        Ref aa, ad, as, ar;

        struct Lfo
        {
            Ref shape, sync, rate, div;
            Ref feel, ks, dest, amt;
        };
        std::array<Lfo, 2> lfo {};
    };

    /** Looks every identifier up once; call after the parameter state exists. */
    void bind (juce::AudioProcessorValueTreeState& state);

    /** Binds one path (0..3 for A..D, 4 for the ring modulator's path). */
    static void bindPath (juce::AudioProcessorValueTreeState& state, int path, PathRefs& refs);

    /** Fills the snapshot; uses the caller's bpm. No allocation, no lookups, no locks. */
    void read (Settings& s) const;

    static void readPath (const PathRefs& refs, PathSettings& out);

private:
    std::array<std::array<Ref, 25>, 8> def {};
    std::array<std::array<Ref, 3>, 16> inst {};
    std::array<Ref, 32> link {};
    std::array<PathRefs, 5> path {};
    std::array<std::array<Ref, 8>, 16> fx {};
    std::array<Ref, 12> ring {};
    std::array<Ref, 18> morph {};
    std::array<Ref, 13> mlfo {};
    Ref master;
    Ref bend;
};
} // namespace Orb
