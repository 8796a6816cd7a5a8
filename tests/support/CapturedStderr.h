#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>
#include <unistd.h>

namespace TestSupport
{
/** Standard error, from construction until text() or assertionFailures() is called, kept in a
    temporary file: the framework's assertions print their line there in a Debug build (a
    release build has none). When capturing ends, what was caught is written on to the real
    standard error, so the test's output still shows it. */
class CapturedStderr
{
public:
    CapturedStderr()
    {
        std::fflush (stderr);
        out = std::fopen (file.getFile().getFullPathName().toRawUTF8(), "w");
        if (out == nullptr)
            return;
        saved = ::dup (2);
        ::dup2 (::fileno (out), 2);
    }

    ~CapturedStderr() { finish(); }

    /** Everything written since capturing began; capturing ends. */
    juce::String text()
    {
        finish();
        return printed;
    }

    /** The framework's assertion lines among them; capturing ends. */
    juce::StringArray assertionFailures()
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines (text()))
            if (line.contains ("JUCE Assertion failure"))
                found.add (line);
        return found;
    }

private:
    void finish()
    {
        if (out == nullptr)
            return;
        std::fflush (stderr);
        ::dup2 (saved, 2);
        ::close (saved);
        std::fclose (out);
        out = nullptr;

        printed = file.getFile().loadFileAsString();
        std::fputs (printed.toRawUTF8(), stderr);
        std::fflush (stderr);
    }

    juce::TemporaryFile file { ".txt" };
    std::FILE* out = nullptr;
    int saved = -1;
    juce::String printed;
};
} // namespace TestSupport
