#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// CTest hands every test the suite's whole environment: the sanitizers' options and the
// folder of sample files. A list that arrives cut short leaves only its first entry.
TEST (TestEnvironment, EveryVariableOfTheSuiteReachesTheTest)
{
    const char* names[] = { "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "VOICEWELL_SAMPLES" };
    juce::StringArray set, unset;
    for (auto name : names)
        (juce::SystemStats::getEnvironmentVariable (name, {}).isNotEmpty() ? set : unset).add (name);
    if (set.isEmpty())
        GTEST_SKIP() << "not run through CTest";
    EXPECT_TRUE (unset.isEmpty()) << "set: " << set.joinIntoString (" ") << "; missing: " << unset.joinIntoString (" ");
}
