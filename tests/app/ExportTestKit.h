#pragma once

#include "support/MessageLoop.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <unistd.h>

/** Folders and a home of their own for the export tests. */
namespace ExportTestKit
{
using TestSupport::pumpUntil;
using TestSupport::TempFolder;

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
