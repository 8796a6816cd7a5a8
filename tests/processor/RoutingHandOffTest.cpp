/*
 * Counts routings with numRoutings to check how they pass from the editing side to the audio side
 * and when they are let go. layoutChanged publishes a routing, acquireRouting announces the newest
 * as in use, and timerCallback or freeUnusedRoutings drops those that are neither live nor
 * announced. One test runs these steps at once on three threads. The closing tests check on which
 * thread a processor is deleted and whether its timer runs.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"

#include <atomic>
#include <thread>

using namespace ProcessorTest;

TEST (RoutingHandOff, CleanUpKeepsOnlyTheLiveRoutingWhenNoAudioRuns)
{
    OrbalinProcessor p;
    EXPECT_GE (p.numRoutings(), 1);
    p.timerCallback();
    EXPECT_EQ (p.numRoutings(), 1);

    for (int i = 0; i < 10; ++i)
        p.layoutChanged();
    // The clean-up left one routing and each layoutChanged adds one without freeing, so 1 + 10 =
    // 11 wait for the next timer call.
    EXPECT_EQ (p.numRoutings(), 11);

    p.timerCallback();
    EXPECT_EQ (p.numRoutings(), 1);
}

TEST (RoutingHandOff, ARoutingAnnouncedInUseSurvivesUntilTheAudioThreadMovesOn)
{
    OrbalinProcessor p;
    p.timerCallback();

    const auto* old = p.acquireRouting();
    ASSERT_NE (old, nullptr);

    p.layout.addInst (0, 0, 0);
    p.layoutChanged();
    p.timerCallback();
    EXPECT_EQ (p.numRoutings(), 2); // the live one and the one still announced

    // Acquiring again moves the announcement to the new routing, which lets the next clean-up drop
    // the old one. From then on old must not be dereferenced.
    const auto* fresh = p.acquireRouting();
    EXPECT_NE (fresh, old);
    EXPECT_TRUE (fresh->slots[0].used);
    p.timerCallback();
    EXPECT_EQ (p.numRoutings(), 1);
}

TEST (RoutingHandOff, NoRoutingInUseIsFreedWhileAnotherThreadPublishes)
{
    OrbalinProcessor p;
    p.prepareToPlay (48000.0, 128);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        int i = 0;

        while (! stop.load())
        {
            midi.clear();
            // Block 160, for example, gives note 48 + 4 = 52 at sample 32; the modulo keeps the
            // offset inside the 128-sample block.
            if (i % 40 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (i / 40) % 24, (juce::uint8) 100), i % 128);
            if (i % 40 == 20)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
            p.processBlock (buffer, midi);

            // Read the whole routing too, so that a freed one cannot go unnoticed.
            if (const auto* r = p.acquireRouting())
            {
                int sum = r->numOrder + r->numPoints;
                for (const auto& slot : r->slots)
                    sum += slot.numMods + (slot.used ? 1 : 0);
                EXPECT_GE (sum, 0);
            }

            ++i;
            blocks.store (i);
        }
    });

    std::thread cleaner ([&]
    {
        while (! stop.load())
        {
            p.freeUnusedRoutings();
            std::this_thread::yield();
        }
    });

    for (int i = 0; i < 3000; ++i)
    {
        const int col = i % 8, row = (i / 8) % 8;
        const int slot = p.layout.addInst (i % 3, col, row);
        // A negative slot cannot be linked, and slot 0 has no slot before it to link from.
        if (slot >= 0 && (i % 5) != 0 && slot > 0)
            p.layout.addLink (slot - 1, slot);
        if (p.layout.usedInsts() > 12)
            p.layout = Orb::Layout();
        p.layoutChanged();
    }

    // The edits may end before the audio thread has done much, so the run goes on for 200 blocks,
    // five note cycles of 40.
    while (blocks.load() < 200)
        std::this_thread::yield();

    stop.store (true);
    audio.join();
    cleaner.join();

    p.timerCallback();
    // The stopped audio thread leaves its last announcement standing, so that routing may remain
    // beside the live one.
    EXPECT_LE (p.numRoutings(), 2);
}

TEST (RoutingHandOff, DestroyingTheProcessorFreesPendingRoutings)
{
    // Leaks would be reported by the leak checker at exit.
    auto p = std::make_unique<OrbalinProcessor>();
    for (int i = 0; i < 20; ++i)
        p->layoutChanged();
    EXPECT_GE (p->numRoutings(), 21);
    p.reset();
}

TEST (RoutingHandOff, AProcessorBuiltOffTheMessageThreadRunsNoTimerAndGoesOnTheMessageThread)
{
    juce::WeakReference<OrbalinProcessor> watch;
    std::atomic<bool> released { false };
    std::atomic<int> routingsSeen { 0 };
    std::atomic<bool> timerRan { true };

    std::thread worker ([&]
    {
        auto p = OrbalinProcessor::createForWorker();
        watch = p.get();
        timerRan = p->isTimerRunning();

        for (int i = 0; i < 12; ++i)
        {
            Orb::Factory::apply (i, *p);
            p->pushUndo();
        }
        routingsSeen = p->numRoutings();
        EXPECT_TRUE (p->audition ({ 60 }, 0.1, 0.1).ok);

        // This release must not delete on the worker: the object goes later, while the message
        // thread dispatches, hence the polling of watch below.
        p.reset();
        released = true;
    });

    // The message thread keeps dispatching (the parameter tree's timer among others) meanwhile.
    EXPECT_TRUE (pumpUntil ([&] { return released.load(); }, 60000));
    worker.join();

    EXPECT_FALSE (timerRan.load());
    // With no timer to clean up, the twelve applied patches must still not pile up routings.
    EXPECT_EQ (routingsSeen.load(), 1);
    EXPECT_TRUE (pumpUntil ([&] { return watch.get() == nullptr; }));
}

TEST (RoutingHandOff, ReleasingOnTheMessageThreadDeletesAtOnce)
{
    auto p = OrbalinProcessor::createForWorker();
    juce::WeakReference<OrbalinProcessor> watch (p.get());
    EXPECT_TRUE (p->isTimerRunning());
    p.reset();
    EXPECT_EQ (watch.get(), nullptr);
}
