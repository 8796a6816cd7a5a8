#include "synth/XmlText.h"

#include <cstdio>

namespace Orb
{
namespace
{
// The framework's default text format.
constexpr char newLine[] = "\r\n";
constexpr juce::int64 lineWrapLength = 60;

// Every number property fits in this many characters as the framework writes it: a double takes
// at most a sign, "0." and 20 decimals, or a sign, 16 digits, a point and "e-308", 23 in all; an
// int64 takes 20, an int 11, a bool 1.
constexpr juce::int64 maxNumberChars = 24;

/** The characters the framework writes as they are; any other becomes an entity. */
struct LegalChars
{
    bool legal[128] {};

    constexpr LegalChars()
    {
        for (int c = 0; c < 128; ++c)
            legal[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        for (const char c : " .,;:-()_+=?!$#@[]/|*%~{}'\\")
            if (c != 0)
                legal[(int) c] = true;
    }
};

bool isLegal (juce::juce_wchar c)
{
    static constexpr LegalChars table;
    return c >= 0 && c < 128 && table.legal[c];
}

/** Hands emit the pieces of text as an attribute value: runs of characters written as they are,
    and an entity for each other one (line breaks included), as the framework escapes them. */
template <typename Emit>
void escapePieces (const juce::String& text, Emit&& emit)
{
    auto p = text.getCharPointer();
    const char* run = p.getAddress();
    for (;;)
    {
        const char* here = p.getAddress();
        const auto c = p.getAndAdvance();
        if (c == 0)
        {
            emit (run, (size_t) (here - run));
            return;
        }
        if (isLegal (c))
            continue;

        emit (run, (size_t) (here - run));
        run = p.getAddress();
        switch (c)
        {
            case '&': emit ("&amp;", 5); break;
            case '"': emit ("&quot;", 6); break;
            case '>': emit ("&gt;", 4); break;
            case '<': emit ("&lt;", 4); break;
            default:
            {
                char entity[16];
                const int size = std::snprintf (entity, sizeof (entity), "&#%d;", (int) c);
                emit (entity, (size_t) size);
                break;
            }
        }
    }
}

/** The text on its way to a stream, with the count of its bytes, by which attribute lines wrap. */
class TextOut
{
public:
    explicit TextOut (juce::OutputStream& s) : stream (s) {}

    void raw (const char* text, size_t size)
    {
        stream.write (text, size);
        written += (juce::int64) size;
    }
    void raw (const juce::String& text) { raw (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    void spaces (int n)
    {
        stream.writeRepeatedByte (' ', (size_t) n);
        written += n;
    }
    void escaped (const juce::String& text)
    {
        escapePieces (text, [this] (const char* piece, size_t size) { raw (piece, size); });
    }
    void value (const juce::var& v) { escaped (v.toString()); }
    juce::int64 count() const { return written; }

private:
    juce::OutputStream& stream;
    juce::int64 written = 0;
};

/** Counts what TextOut would write, each number at its longest. A longer value can only move
    the next line wrap earlier, never save one, so the count bounds every tree of the shape. */
class BoundOut
{
public:
    void raw (const char*, size_t size) { written += (juce::int64) size; }
    void raw (const juce::String& text) { written += (juce::int64) text.getNumBytesAsUTF8(); }
    void spaces (int n) { written += n; }
    void escaped (const juce::String& text)
    {
        escapePieces (text, [this] (const char*, size_t size) { written += (juce::int64) size; });
    }
    void value (const juce::var& v)
    {
        if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
            written += maxNumberChars;
        else
            escaped (v.toString());
    }
    juce::int64 count() const { return written; }

private:
    juce::int64 written = 0;
};

template <typename Write>
juce::MemoryBlock textOf (Write&& write)
{
    juce::MemoryBlock text;
    {
        juce::MemoryOutputStream out (text, false);
        write (out);
    } // the block takes the written size as the stream goes
    return text;
}

template <typename Out>
void startTag (Out& out, const juce::ValueTree& tree, int indentation)
{
    const auto type = tree.getType().toString();
    out.spaces (indentation);
    out.raw ("<", 1);
    out.raw (type);

    // The framework starts a new line before an attribute once the ones on the line pass the
    // wrap length, lined up after the tag name.
    const int attributeIndent = indentation + type.length() + 1;
    juce::int64 lineLength = 0;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        if (lineLength > lineWrapLength)
        {
            out.raw (newLine, 2);
            out.spaces (attributeIndent);
            lineLength = 0;
        }

        const auto start = out.count();
        const auto name = tree.getPropertyName (i);
        const auto& value = tree.getProperty (name);
        out.raw (" ", 1);
        if (const auto* binary = value.getBinaryData())
        {
            out.raw ("base64:", 7);
            out.raw (name.toString());
            out.raw ("=\"", 2);
            out.escaped (binary->toBase64Encoding());
        }
        else
        {
            out.raw (name.toString());
            out.raw ("=\"", 2);
            out.value (value);
        }
        out.raw ("\"", 1);
        lineLength += out.count() - start;
    }
}

template <typename Out>
void endTag (Out& out, const juce::ValueTree& tree, int indentation)
{
    out.raw (newLine, 2);
    out.spaces (indentation);
    out.raw ("</", 2);
    out.raw (tree.getType().toString());
    out.raw (">", 1);
}

template <typename Out>
void element (Out& out, const juce::ValueTree& tree, int indentation)
{
    startTag (out, tree, indentation);
    if (tree.getNumChildren() == 0)
    {
        out.raw ("/>", 2);
        return;
    }
    out.raw (">", 1);
    for (const auto& child : tree)
    {
        out.raw (newLine, 2);
        element (out, child, indentation + 2);
    }
    endTag (out, tree, indentation);
}
} // namespace

void writeXmlDeclaration (juce::OutputStream& out)
{
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << newLine << newLine;
}

void writeXmlElement (juce::OutputStream& out, const juce::ValueTree& tree, int indentation)
{
    TextOut text (out);
    element (text, tree, indentation);
}

void writeXmlStartTag (juce::OutputStream& out, const juce::ValueTree& tree, int indentation)
{
    TextOut text (out);
    startTag (text, tree, indentation);
    text.raw (">", 1);
}

void writeXmlEndTag (juce::OutputStream& out, const juce::ValueTree& tree, int indentation)
{
    TextOut text (out);
    endTag (text, tree, indentation);
}

void writeXmlNewLine (juce::OutputStream& out)
{
    out.write (newLine, 2);
}

void writeXmlDocument (juce::OutputStream& out, const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;
    writeXmlDeclaration (out);
    writeXmlElement (out, tree);
    writeXmlNewLine (out);
}

juce::MemoryBlock xmlDocument (const juce::ValueTree& tree)
{
    return textOf ([&tree] (juce::OutputStream& out) { writeXmlDocument (out, tree); });
}

juce::MemoryBlock xmlElement (const juce::ValueTree& tree, int indentation)
{
    return textOf ([&] (juce::OutputStream& out) { writeXmlElement (out, tree, indentation); });
}

juce::int64 maxXmlElementBytes (const juce::ValueTree& shape, int indentation)
{
    BoundOut bound;
    element (bound, shape, indentation);
    return bound.count();
}
} // namespace Orb
