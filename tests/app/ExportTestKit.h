#pragma once

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

namespace juce
{
// One step of the framework's message loop (the build permits no modal loops).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Folders and a home of their own for the export tests. */
namespace ExportTestKit
{
/** Runs the message loop on this (the message) thread until done() or the time is up. */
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

/** A fresh folder under the temporary folder, deleted with everything in it at the end. */
struct TempFolder
{
    TempFolder()
        // Tests run in parallel processes: the name must be unique before it exists.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("voicewell-export-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        folder.setReadOnly (false, true);
        folder.deleteRecursively();
    }

    juce::File operator/ (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

/** Points HOME at a temporary folder for the test's life, with or without a trash can in it
    (the machine the tests run on may have none). The documents folder follows HOME. */
struct ScopedHome
{
    explicit ScopedHome (bool withTrash)
    {
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);
        if (withTrash)
            trash().createDirectory();
    }

    ~ScopedHome()
    {
        if (previous.isNotEmpty())
            ::setenv ("HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");
    }

    juce::File trash() const { return home / ".local/share/Trash/files"; }

    TempFolder home;
    juce::String previous;
};

/** Names of the files and folders directly in folder, sorted, hidden ones included. */
inline juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}
} // namespace ExportTestKit
