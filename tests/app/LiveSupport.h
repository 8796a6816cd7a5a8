#pragma once

#include <juce_events/juce_events.h>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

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

/** Runs the message loop until done() holds or the time is up; false on time-out. */
template <typename Done>
inline bool pumpUntil (Done done, int timeoutMs = 5000)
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

/** The program, as a standalone application, has the framework ignore X errors (for example
    properties that a display without a window manager lacks); a test program must ask for it. */
inline void ignoreXErrorsAsTheProgramDoes()
{
#if JUCE_LINUX
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    static void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY);
    if (x11 != nullptr)
        if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
#endif
}
} // namespace TestSupport
