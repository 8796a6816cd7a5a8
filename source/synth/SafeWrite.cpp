#include "synth/SafeWrite.h"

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
} // namespace

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    const auto file = endOfLinks (target);
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
        return false;

    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    const auto& written = temporary.getFile();
    {
        juce::FileOutputStream out (written);
        if (! out.openedOk())
            return false;
        // A buffered write reports nothing useful on a full disk: the size of the closed file
        // below is what proves the bytes arrived.
        if (! out.write (data, size) || out.getStatus().failed())
            return false;
    }

    if (! written.existsAsFile() || written.getSize() != (juce::int64) size)
        return false;
    // A rename replaces a file in one step and refuses to replace a folder; the temporary file
    // goes with the TemporaryFile when it fails.
    return std::rename (written.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0;
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}

juce::String treeText (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    return xml != nullptr ? xml->toString() : juce::String();
}

bool writeTextSafely (const juce::File& target, const juce::String& text)
{
    return text.isNotEmpty() && writeFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree)
{
    return writeTextSafely (target, treeText (tree));
}
