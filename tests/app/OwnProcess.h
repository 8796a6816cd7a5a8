#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace TestSupport
{
/** Runs body, lists its failures on standard error (all that the process that started this one
    sees) and ends the process as it stands, with 1 when something failed. */
template <typename Body>
[[noreturn]] void runThenExit (Body& body)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter (
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        body();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i)
    {
        const auto& r = results.GetTestPartResult (i);
        failed = failed || r.failed();
        std::fprintf (stderr, "%s:%d: %s\n", r.file_name() != nullptr ? r.file_name() : "?", r.line_number(), r.message());
    }
    std::fflush (stdout);
    std::fflush (stderr);
    std::_Exit (failed ? 1 : 0);
}

/** Runs body in a new process of this test program and expects it to pass there; its failures
    are listed under the one that says so here.

    Asking the application to quit ends the framework's message loop for good: from then on the
    process posts no message at all, so every later test that waits for one (a text editor's
    change, an alert, a progress window) would fail. A test that quits does it in a process of
    its own. */
template <typename Body>
void inOwnProcess (Body body)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe"); // a fresh start of the program, not a fork of this one
    EXPECT_EXIT (runThenExit (body), ::testing::ExitedWithCode (0), "") << "the test failed in a process of its own";
}
} // namespace TestSupport
