#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace TestSupport
{
/** Standard error, from construction until text() is called, kept in a file: the framework's
    assertions print their line there in a Debug build. */
class CapturedStderr
{
public:
    explicit CapturedStderr (const juce::File& into) : file (into)
    {
        std::fflush (stderr);
        saved = ::dup (2);
        out = std::fopen (file.getFullPathName().toRawUTF8(), "w");
        if (out != nullptr)
            ::dup2 (::fileno (out), 2);
    }

    ~CapturedStderr() { restore(); }

    /** Everything written so far; capturing ends. */
    juce::String text()
    {
        restore();
        return file.loadFileAsString();
    }

private:
    void restore()
    {
        if (out == nullptr)
            return;
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        std::fclose (out);
        out = nullptr;
    }

    juce::File file;
    int saved = -1;
    std::FILE* out = nullptr;
};
} // namespace TestSupport
