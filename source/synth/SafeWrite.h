#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** Writing files so that a failed write never leaves a half-written file in place, shared by the
    synthesizer's patch and bank files and the librarian's exports. */

/** A file written through a stream into a temporary file beside its target, which takes the
    target's place in one step when finish() finds every byte in the closed file (no fsync: the
    system may still hold them in its cache). A symbolic link at target stays: the file at the end
    of its chain of links is the one replaced. Refused at once, with nothing written, where a
    folder, a pipe, a device or a socket stands, or where the links lead nowhere; a writer that is
    not finished, or fails, leaves target as it was and its temporary file gone. */
class SafeFileWriter
{
public:
    explicit SafeFileWriter (const juce::File& target);
    ~SafeFileWriter();

    /** Where the bytes go; nullptr when the target is refused or no temporary file could be made. */
    juce::OutputStream* stream() const;

    /** Closes the stream and puts the file in place; false when any byte is missing or the
        target cannot be replaced. */
    bool finish();

private:
    class Stream;

    juce::File file; // the end of target's links
    std::unique_ptr<juce::TemporaryFile> temporary;
    std::unique_ptr<Stream> out;

    JUCE_DECLARE_NON_COPYABLE (SafeFileWriter)
};

/** "a pipe or a device is there, not a file" when a safe write to target is refused for that
    reason (a log line's reason in brackets), else empty. */
juce::String refusedTarget (const juce::File& target);

/** The bytes, written as above; false when anything fails. */
bool writeFileSafely (const juce::File& target, const void* data, size_t size);

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data);

/** The tree's XML text (declaration, indented), written as above; false for an invalid tree. */
bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree);
