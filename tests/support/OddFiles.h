#pragma once

#include <juce_core/juce_core.h>

#include <filesystem>
#include <sys/stat.h>

namespace TestSupport
{
/** A named pipe at f: opening it for reading waits for a writer that never comes. */
inline bool makePipe (const juce::File& f)
{
    return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A file of the given size that takes no room on disk: what it holds is a hole of zero bytes
    after its text. */
inline bool makeSparse (const juce::File& f, juce::int64 size, const juce::String& text = {})
{
    if (! f.replaceWithText (text, false, false, nullptr))
        return false;
    std::error_code error;
    std::filesystem::resize_file (f.getFullPathName().toStdString(), (std::uintmax_t) size, error);
    return ! error;
}
} // namespace TestSupport
