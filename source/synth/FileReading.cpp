/*
 * Reads files into memory under a size limit and lets XML reach the parser only after a scan of
 * its raw bytes. readWholeFile judges the path, then openAndRead judges again what it actually
 * opened, since the path may have changed in between. parseShallowXml calls juce::parseXML only
 * when XmlScan accepts the bytes. The scan keeps one forward-moving pointer and a depth counter
 * and does not recurse, so deep nesting costs it no stack.
 */
#include "synth/FileReading.h"

#include <cstring>
#include <filesystem>
#include <limits>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace Orb
{
namespace
{
bool isSpace (char c) { return c == ' ' || (c >= 9 && c <= 13); }

bool isNameChar (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == '_' || c == '-' || c == ':' || c == '.';
}

/** Walks the text the way juce::XmlDocument does for well-formed input; anything else counts as
    a refusal, so the parser never sees a construct on which the walk and it could disagree. */
class XmlScan
{
public:
    XmlScan (const char* text, size_t size) : p (text), end (text + size)
    {
        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, size)))
            end = zero; // the parser stops there
    }

    bool accepts (int maxDepth)
    {
        // The length comes first because isValidString takes its byte count as an int, which a
        // longer text would overflow.
        if (end - p > std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (p, (int) (end - p)))
            return false;

        int depth = 0;
        while (p < end)
        {
            if (*p == '&')
            {
                if (! entity())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (startsWith ("<!--"))
            {
                // Markup inside a comment is skipped, so "<!-- <a> -->" adds no depth. Searching
                // only after all four opening characters keeps "<!-->" from closing itself.
                skipPast (4, "-->");
            }
            else if (startsWith ("<![CDATA["))
            {
                skipPast (9, "]]>");
            }
            else if (startsWith ("<?"))
            {
                skipPast (2, "?>");
            }
            else if (startsWith ("</"))
            {
                // End tags are counted, not matched by name. A surplus one leaves the depth at 0,
                // as a negative depth would let later elements nest deeper than maxDepth.
                depth = std::max (0, depth - 1);
                skipPast (2, ">");
            }
            else
            {
                // An element counts before its tag is read, so with maxDepth 2 the text
                // "<a><b><c/></b></a>" is refused at c, although c closes itself. A "<!DOCTYPE"
                // also lands in this branch and is refused, as '!' cannot begin a name.
                if (++depth > maxDepth)
                    return false;
                bool closed = false;
                if (! startTag (closed))
                    return false;
                if (closed)
                    --depth;
            }
        }
        return true;
    }

private:
    bool startsWith (const char* literal) const
    {
        const auto n = std::strlen (literal);
        return (size_t) (end - p) >= n && std::memcmp (p, literal, n) == 0;
    }

    bool startsWithIgnoringCase (const char* lowerCase) const
    {
        const auto n = std::strlen (lowerCase);
        if ((size_t) (end - p) < n)
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            const char c = p[i];
            if ((c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c) != lowerCase[i])
                return false;
        }
        return true;
    }

    void skipPast (size_t offset, const char* literal)
    {
        p += offset;
        const auto n = std::strlen (literal);
        while (p < end && ! startsWith (literal))
            ++p;
        p = p < end ? p + n : end;
    }

    void skipSpaces()
    {
        while (p < end && isSpace (*p))
            ++p;
    }

    bool name()
    {
        const auto* start = p;
        while (p < end && isNameChar (*p))
            ++p;
        return p != start;
    }

    /** One start tag from its '<': a name, then name="value" pairs, then "/>" or ">". */
    bool startTag (bool& closed)
    {
        ++p;
        if (! name())
            return false;

        for (;;)
        {
            skipSpaces();
            if (startsWith ("/>"))
            {
                p += 2;
                closed = true;
                return true;
            }
            if (p < end && *p == '>')
            {
                ++p;
                return true;
            }
            if (! name())
                return false;
            skipSpaces();
            if (p == end || *p != '=')
                return false;
            ++p;
            skipSpaces();
            if (p == end || (*p != '"' && *p != '\''))
                return false;
            // The same quote character must close the value, so the other kind may appear inside
            // it, and a '<' or '>' there is plain text.
            const char quote = *p++;
            while (p < end && *p != quote)
            {
                if (*p != '&')
                    ++p;
                else if (! entity())
                    return false;
            }
            if (p == end)
                return false;
            ++p;
        }
    }

    /** The five named entities and character references, each read to its ';' exactly as the
        parser reads them; an unknown name would have it search on for any ';' in the text. */
    bool entity()
    {
        ++p;
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                p += std::strlen (named);
                return true;
            }
        }

        if (p == end || *p != '#')
            return false;
        ++p;
        const bool hex = p < end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;
        // Hex takes up to 8 digits and decimal 1 to 12: "&#65;" and "&#x41;" pass, while "&#;" and
        // a decimal of 13 digits do not.
        int digits = 0;
        while (p < end && *p != ';')
        {
            const bool ok = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) *p) >= 0
                                : (*p >= '0' && *p <= '9');
            if (! ok || ++digits > (hex ? 8 : 12))
                return false;
            ++p;
        }
        if (p == end || (! hex && digits == 0))
            return false;
        ++p;
        return true;
    }

    const char* p;
    // The first zero byte or the end of the given size; p never passes it. The text is not copied,
    // so it must outlive the scan.
    const char* end;
};

/** What the path names, through symbolic links; not_found also when it cannot be examined. */
std::filesystem::file_type typeOf (const juce::File& file)
{
    // The error_code overload reports a failed lookup without throwing, so a path that may not be
    // examined reads the same as a missing one.
    std::error_code error;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), error);
    return error ? std::filesystem::file_type::not_found : status.type();
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    return typeOf (file) == std::filesystem::file_type::regular;
}

bool isFolder (const juce::File& file)
{
    return typeOf (file) == std::filesystem::file_type::directory;
}

FileRead readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    const auto type = typeOf (file);
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::directory)
        return FileRead::unreadable;
    if (type != std::filesystem::file_type::regular)
        return FileRead::notRegularFile;
    return openAndRead (file, maxBytes, data);
}

FileRead openAndRead (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();
#if JUCE_WINDOWS
    if (file.getSize() > maxBytes)
        return FileRead::tooLarge;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return FileRead::unreadable;

    // One byte more than allowed tells a file that grew since its size was taken.
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
#else
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FileRead::unreadable;

    // A lambda, so that each early return inside it still reaches the close and the reset of data
    // below.
    const auto result = [&]
    {
        struct stat status;
        // fstat asks about the open descriptor, not the path, so replacing the file from here on
        // cannot change the answer.
        if (::fstat (fd, &status) != 0 || S_ISDIR (status.st_mode))
            return FileRead::unreadable;
        if (! S_ISREG (status.st_mode))
            return FileRead::notRegularFile;
        if ((juce::int64) status.st_size > maxBytes)
            return FileRead::tooLarge;

        // A regular file after all: read it as any other.
        ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);

        // One byte more than the size tells a file that grew since its size was taken.
        auto room = (size_t) status.st_size + 1;
        size_t got = 0;
        data.setSize (room);
        for (;;)
        {
            // A full buffer means there may be more to read. The room doubles but stops at
            // maxBytes + 1: a 10-byte file that keeps growing under a limit of 30 gets 11, 22,
            // then 31. Once 31 is full the loop ends, and the size check after the lambda reports
            // tooLarge.
            if (got == room)
            {
                if ((juce::int64) room > maxBytes)
                    break;
                room = (size_t) std::min (maxBytes + 1, 2 * (juce::int64) room);
                data.setSize (room);
            }
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + got, room - got);
            // A signal can interrupt the read before any byte arrives; that is no failure, so it
            // is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return FileRead::unreadable;
            if (n == 0)
                break;
            got += (size_t) n;
        }
        data.setSize (got);
        return FileRead::ok;
    }();
    ::close (fd);

    if (result != FileRead::ok)
    {
        data.reset();
        return result;
    }
#endif

    // Either branch may have read maxBytes + 1 bytes, and that extra byte proves the file is over
    // the limit; exactly maxBytes is still ok.
    if ((juce::int64) data.getSize() > maxBytes)
    {
        data.reset();
        return FileRead::tooLarge;
    }
    return FileRead::ok;
}

bool isShallowXml (const char* text, size_t size, int maxDepth)
{
    // Null is ruled out first because the XmlScan constructor hands the pointer to memchr.
    return text != nullptr && XmlScan (text, size).accepts (maxDepth);
}

std::unique_ptr<juce::XmlElement> parseShallowXml (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    if (! isShallowXml (text, bytes.getSize()))
        return nullptr;
    // Still nullptr for text without any element, such as blanks alone, which the scan accepts.
    return juce::parseXML (juce::String::fromUTF8 (text, (int) bytes.getSize()));
}
} // namespace Orb
