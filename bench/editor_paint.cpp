// Editor paint figures. First the editor in a real window (it needs a display), the
// processor rendering at real-time pace on an audio thread without notes: the message
// thread's CPU time as a share of one core, idle on "Init" and with a morph path running
// (factory patches 13 to 15), at 100 % and 200 %. Then the whole root and each panel that
// repaints 40 times a second, drawn into images, with a factory patch playing 16 notes;
// then the engine's load figure with the editor idle and with it painting. Given the
// argument "window", it prints the window figures alone.

#include "support/MessageLoop.h"
#include "synth/Factory.h"
#include "synth/Layout.h"
#include "synth/PluginProcessor.h"
#include "synth/ui/OrbalinEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }

struct Figures
{
    std::vector<double> runs;

    void add (double ms) { runs.push_back (ms); }

    double median() const
    {
        auto sorted = runs;
        std::sort (sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }

    double mean() const
    {
        double total = 0;
        for (double r : runs)
            total += r;
        return total / (double) runs.size();
    }
};

/** Renders blocks at the pace of real time, as an audio device would ask for them, the
    given number of notes starting in the first. */
class AudioThread
{
public:
    AudioThread (OrbalinProcessor& p, int numNotes) : processor (p), notes (numNotes)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        for (int n = 0; n < notes; ++n)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + 3 * n, (juce::uint8) 100), 0);

        const double blockMs = 1000.0 * block / 48000.0;
        double next = now();
        while (running)
        {
            processor.processBlock (buffer, midi);
            midi.clear();
            next += blockMs;
            const double wait = next - now();
            if (wait > 0)
                juce::Thread::sleep ((int) wait);
        }
    }

    static constexpr int block = 512;
    OrbalinProcessor& processor;
    const int notes;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** Times paint drawing into an image of the given size, scaled, many times. */
Figures paintTimes (juce::Rectangle<int> area, float scale, int runs,
                    const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                       juce::roundToInt ((float) area.getHeight() * scale), true);
    Figures f;
    for (int i = 0; i < runs; ++i)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const double start = now();
        paint (g);
        f.add (now() - start);
    }
    return f;
}

void print (const char* what, float scale, const Figures& f)
{
    std::printf ("%-52s %3d %%  median %7.3f ms  mean %7.3f ms\n", what, juce::roundToInt (scale * 100.0f), f.median(), f.mean());
}

/** The CPU time this thread has used, in milliseconds. */
double threadCpuMs()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
         + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

/** Runs the message loop on this, the message thread, for a while and returns the share of
    one core it took. */
double messageThreadShare (double ms)
{
    const double startCpu = threadCpuMs(), start = now();
    while (now() < start + ms)
        juce::dispatchNextMessageOnSystemQueue (false);
    return (threadCpuMs() - startCpu) / (now() - start);
}

/** The editor of a factory patch shown in a window of its own at a scale, the processor
    rendering without notes: the message thread's share of one core over a few seconds,
    after a second to settle, in three runs. */
Figures windowShare (int patch, float scale)
{
    OrbalinProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.selectPatch (patch);
    std::unique_ptr<OrbalinEditor> editor (dynamic_cast<OrbalinEditor*> (processor.createEditorIfNeeded()));
    editor->setSize (juce::roundToInt (1280.0f * scale), juce::roundToInt (800.0f * scale));
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    editor->toFront (true);

    AudioThread audio (processor, 0);
    messageThreadShare (1000.0);
    Figures f;
    for (int run = 0; run < 3; ++run)
        f.add (100.0 * messageThreadShare (3000.0));
    editor = nullptr;
    return f;
}

void windowRows()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::printf ("no display: the window figures need one (run under xvfb-run with a screen of at least 2560 by 1600)\n\n");
        return;
    }
    std::printf ("message thread CPU with the editor in a window, no notes (three runs of 3 s: median, lowest, highest)\n");
    auto row = [] (const char* what, int patch, float scale)
    {
        const auto f = windowShare (patch, scale);
        const auto [low, high] = std::minmax_element (f.runs.begin(), f.runs.end());
        std::printf ("%-52s %3d %%  %5.1f %% of one core  (%.1f to %.1f)\n", what, juce::roundToInt (scale * 100.0f),
                     f.median(), *low, *high);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        row ("idle, factory patch 1 \"Init\"", 0, scale);
        for (const int patch : { 12, 13, 14 })
            row (("morph path running, factory patch " + juce::String (patch + 1) + " \"" + Orb::Factory::name (patch) + "\"")
                     .toRawUTF8(), patch, scale);
    }
    std::printf ("targets: idle at most 3 %% at 100 %% and 6 %% at 200 %%; a morph path at most 8 %% and 20 %%\n\n");
}

float settledLoad (OrbalinProcessor& p, double ms, const std::function<void()>& meanwhile)
{
    const double end = now() + ms;
    while (now() < end)
        meanwhile();
    return p.engine.display.cpu.load();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    windowRows();
    // "window" asks for the window figures alone.
    if (argc > 1 && juce::String (argv[1]) == "window")
        return 0;

    OrbalinProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const int patch = std::max (0, Orb::Factory::indexOf ("Slow Drift"));
    processor.selectPatch (patch);
    std::unique_ptr<OrbalinEditor> editor (dynamic_cast<OrbalinEditor*> (processor.createEditorIfNeeded()));
    auto& root = editor->root;

    std::printf ("patch \"%s\", 16 notes at 48 kHz, blocks of 512\n\n", processor.layout.name.toRawUTF8());

    AudioThread audio (processor, 16);
    juce::Thread::sleep (300);
    std::printf ("voices playing: %d\n\n", processor.engine.display.activeVoices.load());

    // What a repaint of a panel costs in a window: the root under it, then the panel.
    auto repaintOf = [&] (juce::Rectangle<int> area, float scale)
    {
        return paintTimes (area, scale, 400, [&] (juce::Graphics& g)
        {
            g.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
            g.reduceClipRegion (area);
            root.paintEntireComponent (g, false);
        });
    };

    const auto output = root.outputPanel.getBounds();
    const auto topBar = root.topBar.getBounds();
    const auto pad = root.morphPanel.pad.getBounds() + root.morphPanel.getPosition();
    const auto timeline = root.morphPanel.timeline.getBounds() + root.morphPanel.getPosition();
    const auto matrix = root.matrix.getBounds();
    const auto palette = root.palette.getBounds();
    for (const float scale : { 1.0f, 2.0f })
    {
        print ("whole root", scale, paintTimes (root.getLocalBounds(), scale, 60,
                                                [&] (juce::Graphics& g) { root.paintEntireComponent (g, false); }));
        print ("output panel alone", scale, paintTimes (output.withZeroOrigin(), scale, 400,
                                                        [&] (juce::Graphics& g) { root.outputPanel.paintEntireComponent (g, false); }));
        print ("morph pad alone", scale, paintTimes (pad.withZeroOrigin(), scale, 400,
                                                     [&] (juce::Graphics& g) { root.morphPanel.pad.paintEntireComponent (g, false); }));
        const auto outputRepaint = repaintOf (output, scale);
        const auto padRepaint = repaintOf (pad, scale);
        const auto timelineRepaint = repaintOf (timeline, scale);
        const auto topBarRepaint = repaintOf (topBar, scale);
        print ("matrix alone", scale, paintTimes (matrix.withZeroOrigin(), scale, 400,
                                                  [&] (juce::Graphics& g) { root.matrix.paintEntireComponent (g, false); }));
        const auto matrixRepaint = repaintOf (matrix, scale);
        const auto paletteRepaint = repaintOf (palette, scale);
        print ("output panel repaint, 40 Hz (root under it included)", scale, outputRepaint);
        print ("morph pad repaint, 40 Hz (root under it included)", scale, padRepaint);
        print ("timeline repaint, 15 Hz (root under it included)", scale, timelineRepaint);
        print ("matrix repaint, 40 Hz (root under it included)", scale, matrixRepaint);
        print ("palette repaint, 8 Hz (root under it included)", scale, paletteRepaint);
        print ("top bar repaint, 4 Hz (root under it included)", scale, topBarRepaint);
        const double frame = outputRepaint.median() + padRepaint.median() + matrixRepaint.median();
        std::printf ("%-52s %3d %%  %7.3f ms\n", "the 40 Hz panels together, one frame", juce::roundToInt (scale * 100.0f),
                     frame);
        std::printf ("%-52s %3d %%  %.1f %% of one core\n\n", "each timed panel repainted whole at its rate", juce::roundToInt (scale * 100.0f),
                     (40.0 * frame + 15.0 * timelineRepaint.median() + 8.0 * paletteRepaint.median()
                      + 4.0 * topBarRepaint.median()) / 10.0);
    }
    std::printf ("targets at 100 %%: the 40 Hz panels together under 4 ms a frame, the editor under a sixth of a core\n\n");

    // The inspector on a placed block's page: its repaint, and what a change message costs when
    // the page stays (a morph drag, a colour pick) against building the page again.
    for (int i = 0; i < Orb::Layout::numInsts; ++i)
        if (processor.layout.inst[(size_t) i].used)
        {
            root.state.select ({ Orb::UI::Selection::Kind::Inst, i });
            break;
        }
    const auto details = root.details.getBounds();
    for (const float scale : { 1.0f, 2.0f })
        print ("inspector repaint, operator page (root included)", scale, repaintOf (details, scale));
    auto timed = [] (int runs, const std::function<void()>& what)
    {
        Figures f;
        for (int i = 0; i < runs; ++i)
        {
            const double start = now();
            what();
            f.add (now() - start);
        }
        return f;
    };
    print ("inspector change message, page kept", 1.0f, timed (200, [&] { root.details.changeListenerCallback (nullptr); }));
    print ("inspector page built again", 1.0f, timed (200, [&] { root.details.rebuild(); }));
    // The matrix at its busiest: 16 blocks, 32 links and 16 output wires, each frame with
    // the same still layer, then with a selection change before every frame.
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.layout = Orb::Layout();
        for (int s = 0; s < Orb::Layout::numInsts; ++s)
            processor.layout.addInst (0, (s * 3) % 8, s / 2);
        for (int s = 0; s < Orb::Layout::numInsts; ++s)
            processor.layout.inst[(size_t) s].out = s % 4;
        for (int s = 0; s < Orb::Layout::numInsts; ++s)
        {
            processor.connect (s, (s + 1) % Orb::Layout::numInsts);
            processor.connect (s, (s + 5) % Orb::Layout::numInsts);
        }
    }
    processor.layoutChanged();
    for (const float scale : { 1.0f, 2.0f })
    {
        print ("busy matrix repaint, still layer kept", scale, repaintOf (matrix, scale));
        int frame = 0;
        print ("busy matrix repaint, still layer rebuilt each frame", scale,
               paintTimes (matrix, scale, 100, [&] (juce::Graphics& g)
               {
                   root.state.select ({ Orb::UI::Selection::Kind::Inst, frame++ % Orb::Layout::numInsts });
                   g.addTransform (juce::AffineTransform::translation ((float) -matrix.getX(), (float) -matrix.getY()));
                   g.reduceClipRegion (matrix);
                   root.paintEntireComponent (g, false);
               }));
    }
    std::printf ("\n");

    // The load figure the status line shows, with the editor idle and while it paints the 40 Hz
    // panels 40 times a second, then painting without pause on this thread.
    juce::Image frame (juce::Image::ARGB, output.getWidth(), output.getHeight(), true);
    juce::Image padFrame (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
    auto paintFrame = [&]
    {
        juce::Graphics g (frame);
        root.outputPanel.paintEntireComponent (g, false);
        juce::Graphics gp (padFrame);
        root.morphPanel.pad.paintEntireComponent (gp, false);
    };
    const float idle = settledLoad (processor, 3000, [] { juce::Thread::sleep (5); });
    double nextFrame = now();
    const float painting = settledLoad (processor, 3000, [&]
    {
        if (now() >= nextFrame)
        {
            paintFrame();
            nextFrame += 25.0;
        }
        juce::Thread::sleep (1);
    });
    const float flatOut = settledLoad (processor, 3000, paintFrame);
    std::printf ("engine load (status line CPU): idle editor %.1f %%, painting at 40 Hz %.1f %%, painting flat out %.1f %%\n",
                 idle * 100.0f, painting * 100.0f, flatOut * 100.0f);

    editor = nullptr;
    return 0;
}
