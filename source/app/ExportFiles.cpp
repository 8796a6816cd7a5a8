#include "app/ExportFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace
{
#if JUCE_LINUX
/** $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when that variable is unset or not absolute. */
juce::File homeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto data = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return data.getChildFile ("Trash");
}

/** A folder that is there, made for its owner alone when it was not. */
bool ensurePrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (! folder.createDirectory().wasOk())
        return false;
    std::error_code error;
    std::filesystem::permissions (folder.getFullPathName().toStdString(), std::filesystem::perms::owner_all, error);
    return true;
}

/** The path as a trash info file keeps it: every UTF-8 byte but letters, digits, "-_.~" and the
    separators written as %XX. */
juce::String percentEncoded (const juce::String& path)
{
    juce::String encoded;
    for (const auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                        || juce::String ("-_.~/").containsChar ((juce::juce_wchar) c);
        encoded << (plain ? juce::String::charToString ((juce::juce_wchar) c) : juce::String::formatted ("%%%02X", c));
    }
    return encoded;
}

/** The n-th name tried for f in the trash: its own, then "name (2)", "name (3)"... before a
    file's extension. */
juce::String trashName (const juce::File& f, int n)
{
    if (n == 1)
        return f.getFileName();
    const auto number = " (" + juce::String (n) + ")";
    if (f.isDirectory())
        return f.getFileName() + number;
    return f.getFileNameWithoutExtension() + number + f.getFileExtension();
}

/** Renames f to destination; across filesystems, copies it whole and then deletes it. A copy
    that fails goes again and leaves f as it was. */
bool moveInto (const juce::File& f, const juce::File& destination)
{
    if (std::rename (f.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    const bool copied = f.isDirectory() ? f.copyDirectoryTo (destination) : f.copyFileTo (destination);
    if (! copied)
    {
        destination.deleteRecursively();
        return false;
    }
    // Whatever cannot be deleted stays where it was, and the whole copy is in the trash.
    return f.deleteRecursively();
}

/** Moves f into the freedesktop.org home trash. Its info file, which lets a file manager put
    it back, is written first under a name claimed by creating it; it goes again when the move
    fails. */
bool moveToHomeTrash (const juce::File& f)
{
    const auto trash = homeTrash();
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! ensurePrivateFolder (trash) || ! ensurePrivateFolder (files) || ! ensurePrivateFolder (info))
        return false;

    const auto text = "[Trash Info]\nPath=" + percentEncoded (f.getFullPathName()) + "\nDeletionDate="
                    + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    for (int n = 1; n <= 10000; ++n)
    {
        const auto name = trashName (f, n);
        const auto destination = files.getChildFile (name);
        if (destination.exists() || destination.isSymbolicLink())
            continue;

        const auto infoFile = info.getChildFile (name + ".trashinfo");
        auto* out = std::fopen (infoFile.getFullPathName().toRawUTF8(), "wx");
        if (out == nullptr)
        {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const auto size = text.getNumBytesAsUTF8();
        const bool written = std::fwrite (text.toRawUTF8(), 1, size, out) == size;
        if (std::fclose (out) == 0 && written && moveInto (f, destination))
            return true;
        infoFile.deleteFile();
        return false;
    }
    return false;
}
#endif
} // namespace

juce::String moveOutOfTheWay (const juce::File& f)
{
    if (! f.exists())
        return {};
#if JUCE_LINUX
    // The framework's trash on Linux needs the trash folder to be there already and writes no
    // info file, so a file manager could not put the item back.
    const bool moved = moveToHomeTrash (f);
#else
    const bool moved = f.moveToTrash();
#endif
    if (moved && ! f.exists())
        return {};
    return "Couldn't move " + f.getFullPathName()
         + " to the trash, so nothing was exported. Move it away yourself, or change the export name.";
}

juce::String failedLine (int failed, int total)
{
    return juce::String (failed) + " of " + juce::String (total) + (total == 1 ? " file" : " files")
         + " couldn't be written.";
}

juce::String couldNotWrite (const juce::File& file)
{
    const auto why = refusedTarget (file);
    return "Couldn't write " + file.getFullPathName() + (why.isEmpty() ? juce::String() : " (" + why + ")");
}
