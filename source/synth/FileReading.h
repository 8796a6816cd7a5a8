#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reading files and XML documents that may not be what they seem: a pipe or a device under a
    file's name, a huge file, a document nested deep enough to exhaust the parser's stack. */
namespace Orb
{
enum class FileRead
{
    ok,
    unreadable,     // missing, a folder, a broken link, or it would not open
    notRegularFile, // a pipe, device or socket, also through a symbolic link
    tooLarge
};

/** True for a regular file, also reached through symbolic links. */
bool isRegularFile (const juce::File& file);

/** True for a folder, also reached through symbolic links. juce::File::isDirectory also says so of
    sockets and block devices. */
bool isFolder (const juce::File& file);

/** Reads the whole file into data, opening nothing but a regular file of at most maxBytes. */
FileRead readWholeFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

/** readWholeFile after its look at the path: opens the path without waiting, as a pipe or
    device put there since the look would keep the open waiting, and reads only when what it
    opened is a regular file of at most maxBytes. */
FileRead openAndRead (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);

/** Far deeper than any tree the program writes (a bank file nests four elements). */
constexpr int maxXmlDepth = 64;

/** True when the UTF-8 text, up to size bytes or a zero byte, is XML that juce::XmlDocument
    parses without nesting elements deeper than maxDepth. A cheap scan that refuses, rather than
    guesses at, anything the program never writes: a document type declaration (its entities can
    add elements and open files), malformed tags or entities, invalid UTF-8. */
bool isShallowXml (const char* text, size_t size, int maxDepth = maxXmlDepth);

/** The parsed document when isShallowXml accepts the bytes, else nullptr. Only bytes that are
    valid UTF-8 are made into text. */
std::unique_ptr<juce::XmlElement> parseShallowXml (const juce::MemoryBlock& bytes);
} // namespace Orb
