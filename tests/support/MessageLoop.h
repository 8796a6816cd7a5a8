#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// One step of the framework's message loop (the build permits no modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace TestSupport
{
/** Delivers the messages waiting on this (the message) thread, such as a text editor's
    asynchronous change callbacks, then what comes in for the given time. */
inline void pumpMessages (int milliseconds = 30)
{
    // One round delivers everything waiting. It comes first, whatever the clock says: on a busy
    // machine the whole time may pass before this thread runs again.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    do
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    } while (juce::Time::getMillisecondCounter() < end);
}

/** Runs the message loop on this (the message) thread until done() holds or the time is up;
    false on time-out. */
template <typename Done>
inline bool pumpUntil (Done done, int timeoutMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}
} // namespace TestSupport
