#pragma once

#include "synth/Builder.h"
#include "synth/Layout.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Randomise.h"
#include "synth/RandomiseProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace RandomiseTest
{
using namespace Orb::Randomise;

/** Every parameter's normalised value by identifier. */
using Values = std::map<juce::String, float>;

inline Values valuesOf (const OrbalinProcessor& p)
{
    Values v;
    for (auto* param : const_cast<OrbalinProcessor&> (p).getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            v[ranged->paramID] = ranged->getValue();
    return v;
}

inline float plain (const OrbalinProcessor& p, const juce::String& id) { return p.getParam (id); }

inline int rounded (const OrbalinProcessor& p, const juce::String& id) { return (int) std::lround (p.getParam (id)); }

inline const Profile& profileOf (Character c) { return profiles()[(size_t) c - 1]; }

inline std::vector<int> outputsOf (const Orb::Layout& layout)
{
    std::vector<int> outs;
    for (int p = 0; p < Orb::Layout::numOuts; ++p)
        if (layout.outUsed (p))
            outs.push_back (p);
    return outs;
}

/** Whether levelling may write the parameter: master, ring amount, path levels and the trims
    of instances that feed a path. */
inline bool touchedByLevel (const juce::String& id, const Orb::Layout& layout)
{
    using Orb::ParamId;
    if (id == "master" || id == ParamId::ring ("amt"))
        return true;
    for (int p = 0; p < Orb::Layout::numOuts; ++p)
        if (id == ParamId::path (p, "level"))
            return true;
    for (int i = 0; i < Orb::Layout::numInsts; ++i)
        if (id == ParamId::inst (i, "trim") && layout.inst[(size_t) i].used && layout.inst[(size_t) i].out >= 0)
            return true;
    return false;
}

inline bool samePoints (const Orb::Layout& a, const Orb::Layout& b)
{
    if (a.points.size() != b.points.size() || a.loopStart != b.loopStart || a.loopEnd != b.loopEnd)
        return false;
    for (size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].t != b.points[i].t || a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y)
            return false;
    return true;
}

inline bool sameGraph (const Orb::Layout& a, const Orb::Layout& b)
{
    if (a.numDefs != b.numDefs)
        return false;
    for (int i = 0; i < Orb::Layout::numInsts; ++i)
    {
        const auto &x = a.inst[(size_t) i], &y = b.inst[(size_t) i];
        if (x.used != y.used || (x.used && (x.def != y.def || x.col != y.col || x.row != y.row || x.out != y.out)))
            return false;
    }
    for (int k = 0; k < Orb::Layout::numLinks; ++k)
    {
        const auto &x = a.link[(size_t) k], &y = b.link[(size_t) k];
        if (x.used != y.used || (x.used && (x.from != y.from || x.to != y.to)))
            return false;
    }
    return true;
}

/** A patch with nothing on the grid: every audition is silent. */
inline void silentPatch (OrbalinProcessor& p)
{
    p.resetAllParams();
    p.layout = Orb::Layout();
    p.layoutChanged();
}

/** One sine carrier (slot 0) into path A at the given operator level, and an idle modulator
    (slot 1) that feeds nothing; no filter, ring or morph path. */
inline void sinePatch (OrbalinProcessor& p, float level, float trim = 0.5f, float pathLevel = 0.5f)
{
    p.resetAllParams();
    p.layout = Orb::Layout();
    Orb::Builder b (p);
    b.def (0, 0, 1.0f, level, 0.0f, 0.001f, 1.0f, 1.0f, 0.05f);
    b.def (1, 0, 2.0f, 0.5f, 0.0f, 0.001f, 1.0f, 1.0f, 0.05f);
    b.inst (0, 3, 5, 0, 0.0f, trim);
    b.inst (1, 3, 3, -1, 0.0f, 0.7f);
    b.filt (0, Orb::Off, 3000, 0.2f, 0.5f, 0, 0.005f, 0.5f, 0.5f, 0.5f);
    b.amp (0, 0.001f, 1.0f, 1.0f, 0.05f);
    p.setParam (Orb::ParamId::path (0, "level"), pathLevel);
    p.setParam (Orb::ParamId::ring ("on"), 0);
    p.setParam (Orb::ParamId::morph ("pon"), 0);
    p.setParam (Orb::ParamId::morph ("x"), 0);
    p.setParam (Orb::ParamId::morph ("y"), 0);
    p.setParam ("master", 0.8f);
    p.layoutChanged();
}

/** A stand-in for the processor's audition that hears the patch for real, logs every result,
    and lets a test spoil chosen calls. */
struct Ear
{
    explicit Ear (const OrbalinProcessor& proc) : p (proc) {}

    Listen listen()
    {
        return [this] (const std::vector<int>& notes, double hold, double tail) {
            auto r = p.audition (notes, hold, tail);
            if (spoil)
                spoil ((int) heard.size(), r);
            heard.push_back (r);
            return r;
        };
    }

    const OrbalinProcessor& p;
    std::function<void (int call, AuditionResult&)> spoil;
    std::vector<AuditionResult> heard;
};

/** A stand-in that renders nothing and always gives the same result, for tests of what a
    variation changes, where the sound does not matter. */
inline Listen fixedEar (float rms)
{
    return [rms] (const std::vector<int>&, double, double) {
        AuditionResult r;
        r.rms = rms;
        r.peak = rms * 1.5f;
        r.brightnessHz = 1000.0f;
        return r;
    };
}

/** Spoils every result as a non-finite render does. */
inline void notFinite (int, AuditionResult& r)
{
    r = AuditionResult();
    r.ok = false;
}

inline const std::vector<int> keysChord { 48, 55, 60, 64 };
} // namespace RandomiseTest
