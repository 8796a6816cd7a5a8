#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** openbox on the test's display for the test's life: dialogs, menus and focus behave as on a
    desktop. */
struct WindowManager
{
    WindowManager()
    {
        if (process.start ("openbox", 0))
            juce::Thread::sleep (300);
    }

    ~WindowManager()
    {
        if (process.isRunning())
            process.kill();
    }

    juce::ChildProcess process;
};
} // namespace TestSupport
