#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

/** Shows a folder in the desktop's file manager and tells when none could. On Linux it runs
    xdg-open, the desktop's way to open a folder, and watches how it ends, since the framework's
    own way gives no sign of failure. Message thread only. */
class FolderReveal : private juce::Timer
{
public:
    FolderReveal();
    ~FolderReveal() override;

    /** Asks for folder to be shown; calls failed on the message thread, at once or once the
        opener has ended, when no file manager could show it. An opener still running after two
        seconds has handed the folder over. A new call stops watching the last. */
    void show (const juce::File& folder, std::function<void()> failed);

private:
    void timerCallback() override;

    std::unique_ptr<juce::ChildProcess> opener;
    std::function<void()> onFailure;
    int ticks = 0;
    // Openers no longer watched, kept until they end so that each is reaped.
    std::vector<std::unique_ptr<juce::ChildProcess>> ending;

    JUCE_DECLARE_NON_COPYABLE (FolderReveal)
};
