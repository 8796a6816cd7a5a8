/*
 * Reads ordinary files, links, devices, folders and pipes through Orb::readWholeFile and
 * Orb::openAndRead, and checks the result code and the bytes left in the block. A table drives
 * both functions over paths that answer at once. The pipe has its own test, since opening one can
 * block: the read runs on another thread and is given a time limit.
 */
#include <gtest/gtest.h>

#include "support/OddFiles.h"
#include "support/TempFolder.h"
#include "synth/FileReading.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace
{
using Orb::FileRead;

TEST (FileReading, WhatTheOpenedFileIsDecidesWhetherItIsRead)
{
    TestSupport::TempFolder files;
    const auto text = files / "text.orbalin";
    ASSERT_TRUE (text.replaceWithText ("twelve bytes"));
    ASSERT_TRUE (text.createSymbolicLink (files / "link.orbalin", true));
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (files / "zero.orbalin", true));
    ASSERT_TRUE ((files / "empty").create());

    struct Case
    {
        juce::File file;
        juce::int64 limit;
        FileRead read;
        juce::String bytes;
    };
    // The limit is inclusive: twelve bytes pass at 12 and fail at 11, and an empty file passes at
    // 0.
    const Case cases[] = {
        { text, 12, FileRead::ok, "twelve bytes" },
        { files / "link.orbalin", 12, FileRead::ok, "twelve bytes" },
        { text, 11, FileRead::tooLarge, {} },
        { files / "empty", 0, FileRead::ok, {} },
        { files / "zero.orbalin", 1 << 20, FileRead::notRegularFile, {} },
        { juce::File ("/dev/null"), 1 << 20, FileRead::notRegularFile, {} },
        { files.folder, 1 << 20, FileRead::unreadable, {} },
        { files / "missing", 1 << 20, FileRead::unreadable, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName() + " up to " + juce::String (c.limit));
        for (auto* read : { &Orb::readWholeFile, &Orb::openAndRead })
        {
            // Filled beforehand, so a refused read must also clear the block: the failing cases
            // expect no bytes.
            juce::MemoryBlock data ("left over", 9);
            EXPECT_EQ (read (c.file, c.limit, data), c.read);
            EXPECT_EQ (data.toString(), c.bytes);
        }
    }
}

TEST (FileReading, APipeInPlaceOfTheFileIsRefusedWithoutWaitingForAWriter)
{
    // What a pipe put there after readWholeFile looked at the path meets.
    TestSupport::TempFolder files;
    const auto pipe = files / "swapped.orbbank";
    ASSERT_TRUE (TestSupport::makePipe (pipe));

    auto reading = std::async (std::launch::async, [&]
    {
        juce::MemoryBlock data;
        return Orb::openAndRead (pipe, 1 << 20, data);
    });
    const bool returned = reading.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    if (! returned)
    {
        // A writer that comes and goes lets a waiting open go on, so the test ends.
        const int writer = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        // Without a reader at the other end, a non-blocking open for writing fails, so there may
        // be nothing to close.
        if (writer >= 0)
            ::close (writer);
    }
    EXPECT_TRUE (returned) << "the open waits for a writer";
    // get() waits for the reading thread, so a blocked open has to be released before this line.
    EXPECT_EQ (reading.get(), FileRead::notRegularFile);
}
} // namespace
