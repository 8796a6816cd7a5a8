/*
 * Writes export files through a temporary file, so that the target changes only once the new
 * content is complete. The MemoryBlock and ValueTree versions both end in the first
 * writeFileSafely, which holds all the checks. The remaining functions clear away earlier output
 * and word the failure line.
 */
#include "app/ExportFiles.h"

bool writeFileSafely (const juce::File& target, const void* data, size_t size)
{
    // A folder is never replaced by a file, and a missing parent folder is not created: the caller
    // has to make it first.
    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    // Placed beside the target, so the last step can be a rename on the same volume. Its
    // destructor deletes the temporary file on each early return.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const auto& file = temporary.getFile();
    {
        // The inner block ends the stream's life, which flushes and closes the file before its
        // size is read and it is moved.
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        // A buffered write reports nothing useful on a full disk: the size of the closed file
        // below is what proves the bytes arrived.
        if (! out.write (data, size) || out.getStatus().failed())
            return false;
    }

    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool writeFileSafely (const juce::File& target, const juce::MemoryBlock& data)
{
    return writeFileSafely (target, data.getData(), data.getSize());
}

bool writeTreeSafely (const juce::File& target, const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return false;
    // Held in a variable because toRawUTF8() points into the string, which has to live until the
    // write is done.
    const auto text = xml->toString();
    return writeFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String moveOutOfTheWay (const juce::File& f)
{
    if (! f.exists())
        return {};
    // A reported success is not enough: f must also be gone, or the export would write into old
    // content.
    if (f.moveToTrash() && ! f.exists())
        return {};
    return "Couldn't move " + f.getFullPathName()
         + " to the trash, so nothing was exported. Move it away yourself, or change the export name.";
}

juce::String failedLine (int failed, int total)
{
    return juce::String (failed) + " of " + juce::String (total) + (total == 1 ? " file" : " files")
         + " couldn't be written.";
}
