#include "app/FolderReveal.h"

FolderReveal::FolderReveal() = default;

FolderReveal::~FolderReveal()
{
    stopTimer();
}

void FolderReveal::show (const juce::File& folder, std::function<void()> failed)
{
    stopTimer();
    onFailure = std::move (failed);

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
    if (opener == nullptr || opener->isRunning())
        return;

    stopTimer();
    const bool shown = opener->getExitCode() == 0;
    opener = nullptr;
    if (! shown && onFailure != nullptr)
        onFailure();
}
