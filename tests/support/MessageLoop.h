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
    asynchronous change callbacks. */
inline void pumpMessages (int milliseconds = 30)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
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
