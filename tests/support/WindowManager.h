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
        // One that an earlier test stopped may still hold the screen for a moment, so this one
        // takes it over; it touches the file once it manages windows.
        const juce::StringArray command { "openbox", "--replace", "--startup", "touch " + ready.getFile().getFullPathName() };
        if (process.start (command, 0))
            for (int i = 0; i < 200 && ! ready.getFile().exists() && process.isRunning(); ++i)
                juce::Thread::sleep (50);
    }

    ~WindowManager()
    {
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (10000);
        }
    }

    juce::TemporaryFile ready;
    juce::ChildProcess process;
};
} // namespace TestSupport
