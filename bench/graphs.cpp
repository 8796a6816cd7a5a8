// The editor's small graphs: one paint of each at its design size and the key every poll
// builds; for the pluck picture, the paint that simulates the string and the paints that
// reuse the kept result.
//
//   bench_graphs [paints]    (default 200 per graph)

#include "synth/ParamId.h"
#include "synth/PluginProcessor.h"
#include "synth/Vocabulary.h"
#include "synth/ui/EnvelopeGraph.h"
#include "synth/ui/FilterGraph.h"
#include "synth/ui/LfoGraph.h"
#include "synth/ui/MatrixLfoGraph.h"
#include "synth/ui/TypeView.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Mean milliseconds of one whole paint into an image of the graph's size. */
double paintMs (Orb::UI::Graph& graph, int width, int height, int paints)
{
    graph.setBounds (0, 0, width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    const auto start = Clock::now();
    for (int i = 0; i < paints; ++i)
    {
        juce::Graphics g (image);
        graph.paintEntireComponent (g, false);
    }
    return msSince (start) / paints;
}

/** Mean microseconds of one key. */
double keyUs (Orb::UI::Graph& graph, int calls)
{
    const auto start = Clock::now();
    int length = 0;
    for (int i = 0; i < calls; ++i)
        length += graph.key().length();
    const double us = 1000.0 * msSince (start) / calls;
    return length > 0 ? us : 0.0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const int paints = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 200;

    OrbalinProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    using Orb::ParamId;

    struct Entry
    {
        const char* name;
        std::unique_ptr<Orb::UI::Graph> graph;
        int width, height;
    };
    processor.setParam (ParamId::path (0, "ft"), (float) Orb::Vowel);
    processor.setParam (ParamId::op (1, "type"), (float) Orb::WaveFilter);
    processor.setParam (ParamId::op (1, "c3"), 0.5f);
    processor.setParam (ParamId::op (3, "type"), (float) Orb::Modal);
    processor.setParam (ParamId::op (3, "mat"), 5.0f);
    processor.setParam (ParamId::mlfo ("pmd"), 1.0f);
    Entry entries[] = {
        { "envelope", std::make_unique<Orb::UI::EnvelopeGraph> (processor, juce::StringArray { ParamId::path (0, "aa"), ParamId::path (0, "ad"), ParamId::path (0, "as"), ParamId::path (0, "ar") }), 464, 54 },
        { "filter (vowel)", std::make_unique<Orb::UI::FilterGraph> (processor, 0), 220, 70 },
        { "path LFO", std::make_unique<Orb::UI::LfoGraph> (processor, 0, 0), 464, 96 },
        { "wave", std::make_unique<Orb::UI::TypeView> (processor, 0), 252, 42 },
        { "wave + filter", std::make_unique<Orb::UI::TypeView> (processor, 1), 252, 42 },
        { "modal (plate)", std::make_unique<Orb::UI::TypeView> (processor, 3), 252, 42 },
        { "matrix LFO", std::make_unique<Orb::UI::MatrixLfoGraph> (processor), 464, 56 },
    };
    std::printf ("%-16s %12s %10s\n", "graph", "ms / paint", "us / key");
    for (auto& e : entries)
    {
        e.graph->stopTimer();
        paintMs (*e.graph, e.width, e.height, 1); // first use fills caches
        std::printf ("%-16s %12.3f %10.2f\n", e.name, paintMs (*e.graph, e.width, e.height, paints), keyUs (*e.graph, 10000));
    }

    // The longest pluck: 8 simulated seconds. Each new decay simulates once; repaints reuse it.
    Orb::UI::TypeView pluck (processor, 2);
    pluck.stopTimer();
    processor.setParam (ParamId::op (2, "type"), (float) Orb::Pluck);
    double simulating = 0.0;
    const int changes = juce::jmax (1, paints / 10);
    for (int i = 0; i < changes; ++i)
    {
        processor.setParam (ParamId::op (2, "c2"), 1.0f - 0.001f * (float) (i % 2));
        simulating += paintMs (pluck, 252, 42, 1);
    }
    std::printf ("%-16s %12.3f %10s  (%d simulations)\n", "pluck, new decay", simulating / changes, "", pluck.pluckSimulations());
    std::printf ("%-16s %12.3f %10.2f  (%d simulations)\n", "pluck, repaint", paintMs (pluck, 252, 42, paints),
                 keyUs (pluck, 10000), pluck.pluckSimulations());
    return 0;
}
