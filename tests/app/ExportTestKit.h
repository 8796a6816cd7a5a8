#pragma once

#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

/** Folders and a home of their own for the export tests. */
namespace ExportTestKit
{
using TestSupport::pumpUntil;
using TestSupport::TempFolder;

/** Sets an environment variable (or unsets it, for a null value) for the object's life. */
struct ScopedVariable
{
    ScopedVariable (const char* variableName, const char* value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
        {
            previous = old;
            hadOne = true;
        }
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }

    ~ScopedVariable()
    {
        if (hadOne)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::string previous;
    bool hadOne = false;
};

/** What the trash looks like in a ScopedHome: there, not there yet, or impossible to make
    because a file stands where its folder would go. */
enum class Trash { ready, missing, blocked };

/** Points HOME at a temporary folder for the test's life, with XDG_DATA_HOME unset so that the
    trash is the one under HOME (the machine the tests run on may have none). The documents
    folder follows HOME. */
struct ScopedHome
{
    explicit ScopedHome (Trash state)
    {
        if (state == Trash::ready)
            trash().createDirectory();
        else if (state == Trash::blocked)
            (home / ".local/share/Trash").create();
    }

    juce::File trash() const { return home / ".local/share/Trash/files"; }

    TempFolder home;
    ScopedVariable homeVariable { "HOME", home.folder.getFullPathName().toRawUTF8() };
    ScopedVariable dataHome { "XDG_DATA_HOME", nullptr };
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
