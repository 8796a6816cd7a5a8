#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** The folder of real DX7 files kept beside the project, when it is there.
    Tests that use it skip when it is missing. */
inline juce::File samplesFolder()
{
    auto path = juce::SystemStats::getEnvironmentVariable ("VOICEWELL_SAMPLES", {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

inline bool haveSamples()
{
    auto f = samplesFolder();
    return f != juce::File() && f.isDirectory();
}
} // namespace TestSupport
