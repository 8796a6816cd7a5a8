#include "synth/SafeWrite.h"

#include "synth/XmlText.h"

#include <cstdio>
#include <filesystem>

namespace
{
// As many links as the system itself follows in one path.
constexpr int maxLinks = 40;

/** The file a write to f must replace: f, or the end of its chain of symbolic links. A relative
    link is read from the real folder it lies in, as the system reads it. An empty File when the
    chain goes round in a circle or leads into a folder that is not there. */
juce::File endOfLinks (const juce::File& f)
{
    namespace fs = std::filesystem;
    auto file = f;
    for (int links = 0; file.isSymbolicLink(); ++links)
    {
        std::error_code error;
        const fs::path link (file.getFullPathName().toStdString());
        const auto next = link.parent_path() / fs::read_symlink (link, error);
        if (error || links == maxLinks)
            return {};
        const auto folder = fs::canonical (next.parent_path(), error);
        if (error)
            return {};
        file = juce::File (juce::String::fromUTF8 ((folder / next.filename()).c_str()));
    }
    return file;
}

/** True for what stands at f and is not a regular file, a folder or nothing at all: a pipe, a
    device or a socket. Writing would open one of those, and renaming over it would put a plain
    file in the place of, say, /dev/null. */
bool isSpecialFile (const juce::File& f)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto type = fs::symlink_status (f.getFullPathName().toStdString(), error).type();
    return type != fs::file_type::none && type != fs::file_type::not_found && type != fs::file_type::regular
        && type != fs::file_type::directory && type != fs::file_type::symlink;
}
} // namespace

/** The temporary file's stream, counting every byte handed to it and remembering any write that
    failed: a buffered stream cut short can report a position that matches the file. */
class SafeFileWriter::Stream final : public juce::OutputStream
{
public:
    explicit Stream (const juce::File& f) : file (f) {}

    bool openedOk() const { return file.openedOk(); }

    /** Every byte handed over taken without a failure so far; the buffer still goes out when the
        stream is deleted. */
    bool accepted() const { return allAccepted && ! file.getStatus().failed(); }
    juce::int64 handed() const { return count; }

    // The file stream's own flush would also fsync each file, which the writer does not want.
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return count; }

    bool write (const void* data, size_t size) override
    {
        count += (juce::int64) size;
        allAccepted = file.write (data, size) && allAccepted;
        return allAccepted;
    }

    bool writeRepeatedByte (juce::uint8 byte, size_t times) override
    {
        count += (juce::int64) times;
        allAccepted = file.writeRepeatedByte (byte, times) && allAccepted;
        return allAccepted;
    }

private:
    juce::FileOutputStream file;
    juce::int64 count = 0;
    bool allAccepted = true;
};

SafeFileWriter::SafeFileWriter (const juce::File& target) : file (endOfLinks (target))
{
    if (file == juce::File() || isSpecialFile (file) || file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return;

    temporary = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<Stream> (temporary->getFile());
    if (stream->openedOk())
        out = std::move (stream);
}

SafeFileWriter::~SafeFileWriter() = default;

juce::OutputStream* SafeFileWriter::stream() const
{
    return out.get();
}

bool SafeFileWriter::finish()
{
    if (out == nullptr)
        return false;

    const bool accepted = out->accepted();
    const auto size = out->handed();
    out.reset();

    // The last of the buffer went out as the stream closed, and a write cut short (a full disk,
    // a size limit) may report nothing: the size of the closed file proves the bytes arrived.
    const auto& written = temporary->getFile();
    if (! accepted || ! written.existsAsFile() || written.getSize() != size)
        return false;
    // Whatever was put at the target meanwhile is looked at again: never rename over a device.
    // A rename replaces a file in one step and refuses to replace a folder; the temporary file
    // goes with the TemporaryFile when it fails.
    if (isSpecialFile (file))
        return false;
    return std::rename (written.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}

juce::String refusedTarget (const juce::File& target)
{
    const auto file = endOfLinks (target);
    return file != juce::File() && isSpecialFile (file) ? juce::String ("a pipe or a device is there, not a file") : juce::String();
}

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    SafeFileWriter writer (target);
    auto* out = writer.stream();
    return out != nullptr && out->write (data, size) && writer.finish();
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}

bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return false;
    SafeFileWriter writer (target);
    auto* out = writer.stream();
    if (out == nullptr)
        return false;
    Orb::writeXmlDocument (*out, tree);
    return writer.finish();
}
