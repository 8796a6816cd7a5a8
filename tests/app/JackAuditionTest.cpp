#include "Banks.h"
#include "JackServer.h"
#include "app/MainComponent.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace
{
// A machine busy with other builds may starve the device thread for seconds; these are limits
// for something that is broken, not for something slow.
constexpr int patienceMs = 60000;

template <typename Done>
bool waitFor (Done done, int timeoutMs = patienceMs)
{
    // Plain sleeps: the message loop does not run, so whatever changes comes from another thread.
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (done())
            return true;
        juce::Thread::sleep (5);
    }
    return done();
}

// Counts the device's callbacks beside the player: unlike the scope's ring position, which
// comes back to the same place every 2048 samples, the count only grows.
struct BlockCounter : juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int c = 0; c < numOutputs; ++c)
            if (outputs[c] != nullptr)
                juce::FloatVectorOperations::clear (outputs[c], numSamples);
        blocks.fetch_add (1);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> blocks { 0 };
};

struct Scope
{
    float peak = 0.0f;
    bool finite = true;
};

Scope readScope (const Orb::Engine& engine)
{
    Scope s;
    for (float x : engine.display.scope)
    {
        s.finite = s.finite && std::isfinite (x);
        s.peak = std::max (s.peak, std::abs (x));
    }
    return s;
}

// A held sine that sustains at full level.
DX::Voice sustainedVoice()
{
    auto v = DX::initVoice();
    v.name = "HELD SINE";
    v.ops[0].levels = { 99, 99, 99, 0 };
    v.ops[0].rates = { 99, 99, 99, 60 };
    return v;
}
} // namespace

// The live path for real: a JACK server on its dummy driver stands in for a sound card.
TEST (JackAudition, TheHighlightedVoicePlaysOnTheAudioDevicesOwnThread)
{
    TestSupport::JackServer server;
    juce::String why;
    if (! server.start (why))
        GTEST_SKIP() << "no JACK server can run on this machine (" << why << "); the live path is not tried";

    TestSupport::TempFolder files;
    BlockCounter counter;
    {
        Main main (true);

        auto* device = main.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr) << "the default device did not open: " << main.logView.getText() << "\n" << server.report();
        EXPECT_EQ (main.deviceManager.getCurrentAudioDeviceType(), "JACK");
        EXPECT_TRUE (device->isPlaying());

        // The device takes its channels from the server's connections, which can reach it after
        // it opens; it settles them on the message thread, as the running program would.
        EXPECT_TRUE (TestSupport::pumpUntil ([&] { return device->getActiveOutputChannels().countNumberOfSetBits() == 2; }, patienceMs))
            << "the outputs are connected\n" << server.report();
        EXPECT_TRUE (main.logView.getText().startsWith ("Add DX7 .syx banks")) << "no audio line in the log";
        EXPECT_EQ (main.player.getCurrentProcessor(), main.live.get());

        // Other JACK programs see the program under its own name.
        juce::ChildProcess lsp;
        if (lsp.start ("jack_lsp", juce::ChildProcess::wantStdOut))
        {
            const auto ports = juce::StringArray::fromLines (lsp.readAllProcessOutput());
            EXPECT_TRUE (ports.contains ("Voicewell:out_1")) << ports.joinIntoString (", ");
        }
        main.deviceManager.addAudioCallback (&counter);

        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "held.syx", { sustainedVoice() }));
        main.load (list);
        ASSERT_EQ (main.live->layout.name, "HELD SINE");

        auto& engine = main.live->engine;
        const auto rendersOnItsOwn = [&]
        {
            // More blocks than the scope ring holds, and a ring position seen to move.
            const int blocks = counter.blocks.load(), pos = engine.display.scopePos.load();
            const bool going = waitFor ([&] { return counter.blocks.load() > blocks + 8; })
                            && waitFor ([&] { return engine.display.scopePos.load() != pos; });
            return ::testing::AssertionResult (going) << "after " << (counter.blocks.load() - blocks) << " device blocks, "
                                                      << device->getActiveOutputChannels().countNumberOfSetBits()
                                                      << " outputs active; " << server.report();
        };

        EXPECT_TRUE (rendersOnItsOwn()) << "the device thread renders the live processor";
        EXPECT_EQ (engine.display.activeVoices.load(), 0);

        main.keyboardState.noteOn (1, 60, 0.9f);
        EXPECT_TRUE (waitFor ([&] { return engine.display.activeVoices.load() > 0; }))
            << "the key reached the engine through the player's collector";
        EXPECT_TRUE (waitFor ([&] { return readScope (engine).peak > 0.01f; })) << "the note sounds";

        EXPECT_TRUE (rendersOnItsOwn()) << "rendering goes on without the message loop";
        const auto held = readScope (engine);
        EXPECT_TRUE (held.finite);
        EXPECT_GT (held.peak, 0.01f);
        EXPECT_LT (held.peak, 1.0f);

        main.keyboardState.noteOff (1, 60, 0.0f);
        EXPECT_TRUE (waitFor ([&] { return engine.display.activeVoices.load() == 0; }))
            << "the note-off releases the voice";

        main.deviceManager.removeAudioCallback (&counter);
    } // Main detaches the player before its processors go, while the device still runs

    server.stop();
}
