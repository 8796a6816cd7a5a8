#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace TestSupport
{
/** The folder of real DX7 files kept beside the project, as VOICEWELL_SAMPLES names it. */
inline juce::File samplesFolder()
{
    auto path = juce::SystemStats::getEnvironmentVariable ("VOICEWELL_SAMPLES", {});
    return path.isEmpty() ? juce::File() : juce::File (path);
}

/** True when the run must have the sample files (CI sets VOICEWELL_REQUIRE_SAMPLES=1). */
inline bool samplesRequired()
{
    return juce::SystemStats::getEnvironmentVariable ("VOICEWELL_REQUIRE_SAMPLES", {}) == "1";
}

/** The names among the given sample files that are not there, one line each. */
inline juce::String missingSamples (const juce::StringArray& names)
{
    const auto folder = samplesFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return "no folder of real DX7 files (VOICEWELL_SAMPLES is \""
             + juce::SystemStats::getEnvironmentVariable ("VOICEWELL_SAMPLES", {}) + "\")";
    juce::StringArray missing;
    for (const auto& name : names)
        if (! folder.getChildFile (name).existsAsFile())
            missing.add (folder.getChildFile (name).getFullPathName() + " is missing");
    return missing.joinIntoString ("\n");
}
} // namespace TestSupport

/** Ends the test when one of the named sample files is missing: it skips, or fails where the run
    requires the samples. Takes the names, or a juce::StringArray of them. */
#define VOICEWELL_NEED_SAMPLES(...)                                                              \
    do                                                                                           \
    {                                                                                            \
        const auto voicewellMissing = TestSupport::missingSamples (juce::StringArray { __VA_ARGS__ }); \
        if (voicewellMissing.isNotEmpty())                                                       \
        {                                                                                        \
            if (TestSupport::samplesRequired())                                                  \
                FAIL() << voicewellMissing << "\n(VOICEWELL_REQUIRE_SAMPLES=1)";                 \
            else                                                                                 \
                GTEST_SKIP() << voicewellMissing;                                                \
        }                                                                                        \
    } while (false)
