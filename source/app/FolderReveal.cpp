#include "app/FolderReveal.h"

#include <algorithm>

FolderReveal::FolderReveal() = default;

FolderReveal::~FolderReveal()
{
    stopTimer();
}

void FolderReveal::show (const juce::File& folder, std::function<void()> failed)
{
    stopTimer();
    onFailure = std::move (failed);
    if (opener != nullptr)
        ending.push_back (std::move (opener));
    ticks = 0;

   #if JUCE_LINUX || JUCE_BSD
    // xdg-open ends with 0 once a program took the folder; it may also stay until that program ends.
    opener = std::make_unique<juce::ChildProcess>();
    juce::StringArray command { "xdg-open" };
    command.add (folder.getFullPathName());
    if (! opener->start (command, 0))
    {
        opener = nullptr;
        if (onFailure != nullptr)
            onFailure();
        return;
    }
    startTimer (100);
   #else
    folder.revealToUser();
   #endif
}

void FolderReveal::timerCallback()
{
    // Asking whether a process runs reaps it once it has ended.
    ending.erase (std::remove_if (ending.begin(), ending.end(), [] (const auto& p) { return ! p->isRunning(); }),
                  ending.end());

    // Asked once a tick: asking again after the end reads an exit code of 0.
    if (opener != nullptr && opener->isRunning())
    {
        if (++ticks >= 20)
        {
            ending.push_back (std::move (opener));
            onFailure = nullptr;
        }
    }
    else if (opener != nullptr)
    {
        const bool shown = opener->getExitCode() == 0;
        opener = nullptr;
        if (! shown && onFailure != nullptr)
            onFailure();
    }

    if (opener == nullptr && ending.empty())
        stopTimer();
}
