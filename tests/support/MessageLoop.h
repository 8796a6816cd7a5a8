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
    // The first dispatch comes whatever the clock says: on a busy machine the whole time may
    // pass before this thread runs again. A dispatch runs only what is ready at that moment; a
    // timer not yet due or a window event still on its way waits for a later one.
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
