// The six-operator audition patch that bench_processor and bench_audition share.
#pragma once

#include "synth/Builder.h"
#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"

/** Six operators, one instance each, stacked in pairs into path A as a DX7 voice would be; optionally a
    chorus and a reverb on that path. */
inline void sixOperatorPatch (OrbalinProcessor& p, bool chorus = false, bool reverb = false)
{
    p.resetAllParams();
    p.layout = Orb::Layout();
    p.layout.name = "Six";
    Orb::Builder b (p);

    const float ratios[] = { 1, 2, 1, 3, 1, 7 };
    for (int op = 0; op < 6; ++op)
        b.def (op, 0, ratios[op], op % 2 == 0 ? 0.8f : 0.6f, 0.5f, 0.002f, 1.5f, 0.6f, 0.8f);

    int slot[6];
    for (int op = 0; op < 6; ++op)
        slot[op] = b.inst (op, op, op % 2 == 0 ? 5 : 3, op % 2 == 0 ? 0 : -1);

    for (int op = 1; op < 6; op += 2)
        p.connect (slot[op], slot[op - 1]);
    p.connect (slot[5], slot[5]);
    p.connect (slot[3], slot[4]);

    b.filt (0, Orb::LowPass, 8000, 0.1f, 0.5f, 0, 0.005f, 0.5f, 0.5f, 0.5f);
    b.amp (0, 0.002f, 2, 0.8f, 0.8f);
    if (chorus)
        b.fx (0, 0, Orb::Chorus, 0.2f, 0.25f, 0.4f, 0.9f, -1);
    if (reverb)
        b.fx (0, 1, Orb::Reverb, 0.15f, 0.6f, 0.5f, 0.8f, -1);
    p.setParam (Orb::ParamId::ring ("on"), 0);
    p.setParam (Orb::ParamId::morph ("pon"), 0);
    p.setParam (Orb::ParamId::morph ("x"), 0);
    p.setParam (Orb::ParamId::morph ("y"), 0);
    p.layoutChanged();
}
