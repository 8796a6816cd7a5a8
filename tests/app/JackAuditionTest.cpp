#include "Banks.h"
#include "JackServer.h"
#include "app/MainComponent.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
template <typename Done>
bool waitFor (Done done, int timeoutMs)
{
    // Plain sleeps: the message loop does not run, so whatever changes comes from another thread.
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (done())
            return true;
        juce::Thread::sleep (10);
    }
    return done();
}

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
    {
        Main main (true);

        auto* device = main.deviceManager.getCurrentAudioDevice();
        ASSERT_NE (device, nullptr) << "the default device did not open: " << main.logView.getText();
        EXPECT_EQ (main.deviceManager.getCurrentAudioDeviceType(), "JACK");
        EXPECT_TRUE (device->isPlaying());
        EXPECT_TRUE (main.logView.getText().startsWith ("Add DX7 .syx banks")) << "no audio line in the log";
        EXPECT_EQ (main.player.getCurrentProcessor(), main.live.get());

        juce::Array<juce::File> list;
        list.add (TestSupport::writeVoices (files / "held.syx", { sustainedVoice() }));
        main.load (list);
        ASSERT_EQ (main.live->layout.name, "HELD SINE");

        auto& engine = main.live->engine;
        EXPECT_TRUE (waitFor ([&] { return engine.display.scopePos.load() != 0; }, 3000))
            << "the device thread renders the live processor";
        EXPECT_EQ (engine.display.activeVoices.load(), 0);

        main.keyboardState.noteOn (1, 60, 0.9f);
        EXPECT_TRUE (waitFor ([&] { return engine.display.activeVoices.load() > 0; }, 3000))
            << "the key reached the engine through the player's collector";
        EXPECT_TRUE (waitFor ([&] { return readScope (engine).peak > 0.01f; }, 3000)) << "the note sounds";

        const int before = engine.display.scopePos.load();
        juce::Thread::sleep (100);
        const auto held = readScope (engine);
        EXPECT_NE (engine.display.scopePos.load(), before) << "rendering goes on without the message loop";
        EXPECT_TRUE (held.finite);
        EXPECT_GT (held.peak, 0.01f);
        EXPECT_LT (held.peak, 1.0f);

        main.keyboardState.noteOff (1, 60, 0.0f);
        EXPECT_TRUE (waitFor ([&] { return engine.display.activeVoices.load() == 0; }, 5000))
            << "the note-off releases the voice";
    } // Main detaches the player before its processors go, while the device still runs

    server.stop();
}
