#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#if __linux__
 #include <sys/fsuid.h>
#endif

namespace TestSupport
{
/** A named pipe at f: opening it for reading waits for a writer that never comes. */
inline bool makePipe (const juce::File& f)
{
    return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** A Unix socket bound at f, closed again: its name stays in the folder. */
inline bool makeSocket (const juce::File& f)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = f.getFullPathName().toStdString();
    if (path.size() >= sizeof (address.sun_path))
        return false;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
    const bool bound = s >= 0 && ::bind (s, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (s >= 0)
        ::close (s);
    return bound;
}

/** A file of the given size that takes no room on disk: what it holds is a hole of zero bytes
    after its text. */
inline bool makeSparse (const juce::File& f, juce::int64 size, const juce::String& text = {})
{
    if (! f.replaceWithText (text, false, false, nullptr))
        return false;
    std::error_code error;
    std::filesystem::resize_file (f.getFullPathName().toStdString(), (std::uintmax_t) size, error);
    return ! error;
}
/** While it lives, files are opened by the calling thread as an ordinary user's: permissions
    that root passes through, such as a folder's, then stop it too. */
struct AsOrdinaryUser
{
#if __linux__
    AsOrdinaryUser() : wasRoot (::geteuid() == 0)
    {
        if (wasRoot)
            ::setfsuid (65534);
    }

    ~AsOrdinaryUser()
    {
        if (wasRoot)
            ::setfsuid (0);
    }

    const bool wasRoot;
#endif
};

/** Lets every user read f and, for a folder, list it and pass through, all the way down (links
    not followed), whatever the umask gave them: what AsOrdinaryUser needs of a test's own files. */
inline void openToEveryone (const juce::File& f)
{
    using std::filesystem::perms;
    const auto path = f.getFullPathName().toStdString();
    std::error_code error;
    const auto status = std::filesystem::symlink_status (path, error);
    if (error || std::filesystem::is_symlink (status))
        return;
    const bool folder = std::filesystem::is_directory (status);
    const auto reading = perms::owner_read | perms::group_read | perms::others_read;
    const auto passing = perms::owner_exec | perms::group_exec | perms::others_exec;
    std::filesystem::permissions (path, folder ? reading | passing : reading, std::filesystem::perm_options::add, error);
    if (folder)
        for (const auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false))
            openToEveryone (child);
}

/** A folder whose permissions let nobody list it; lets everyone again when it goes. */
struct LockedFolder
{
    explicit LockedFolder (const juce::File& f) : folder (f)
    {
        folder.createDirectory();
        std::filesystem::permissions (path(), std::filesystem::perms::none);
    }

    ~LockedFolder() { std::filesystem::permissions (path(), std::filesystem::perms::owner_all); }

    std::string path() const { return folder.getFullPathName().toStdString(); }

    juce::File folder;
};
} // namespace TestSupport
