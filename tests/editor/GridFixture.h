#pragma once

// An open editor whose patch starts as an empty grid, with blocks, links and outputs
// placed in code, and the matrix's pictures.

#include "EditorTestKit.h"

#include "synth/Layout.h"
#include "synth/ParamId.h"

struct Grid : EditorTestKit::OpenEditor
{
    Grid()
    {
        processor.resetAllParams();
        processor.layout = Orb::Layout();
        processor.layoutChanged();
    }

    Orb::UI::Matrix& matrix() { return root().matrix; }
    Orb::UI::Palette& palette() { return root().palette; }
    Orb::Layout& layout() { return processor.layout; }

    int place (int def, int col, int row, int out = -1)
    {
        while (layout().numDefs <= def)
            processor.addOperator();
        const int s = processor.placeInstance (def, col, row);
        if (s >= 0)
            layout().inst[(size_t) s].out = out;
        processor.layoutChanged();
        return s;
    }

    int link (int from, int to, float amount = 0.4f)
    {
        const int l = processor.connect (from, to);
        processor.setParam (Orb::ParamId::link (l), amount);
        processor.layoutChanged();
        return l;
    }

    /** The matrix alone at a scale: at scale 1 its pixels are the matrix's own coordinates. */
    juce::Image picture (float scale = 1.0f)
    {
        return matrix().createComponentSnapshot (matrix().getLocalBounds(), true, scale);
    }

    /** Four paths fed, blocks sharing definitions, links of several amounts, the ring
        modulator on and the matrix LFO moving a pitch. */
    void busy()
    {
        const int a = place (0, 1, 1, 0), b = place (1, 3, 1), c = place (2, 5, 2, 1);
        const int d = place (1, 1, 4, 2), e = place (3, 4, 5, 3), f = place (0, 6, 6);
        link (b, a, 0.8f);
        link (b, d, 0.3f);
        link (f, c, 1.0f);
        link (a, a, 0.25f);
        link (c, e, 0.0f);
        processor.setParam (Orb::ParamId::inst (c, "rmul"), 0.0f);
        processor.setParam (Orb::ParamId::inst (c, "detune"), -50.0f);
        processor.setParam (Orb::ParamId::inst (c, "trim"), 1.5f);
        processor.setParam (Orb::ParamId::op (2, "type"), 3.0f);
        processor.setParam (Orb::ParamId::op (3, "type"), 1.0f);
        processor.setParam (Orb::ParamId::ring ("on"), 1.0f);
        processor.setParam (Orb::ParamId::ring ("inA"), 0.0f);
        processor.setParam (Orb::ParamId::ring ("inB"), 1.0f);
        processor.setParam (Orb::ParamId::ring ("dest"), 3.0f);
        processor.setParam (Orb::ParamId::mlfo ("pmd"), 0.5f);
        processor.layoutChanged();
    }

    int usedLinks()
    {
        int n = 0;
        for (const auto& l : layout().link)
            n += l.used ? 1 : 0;
        return n;
    }
};
