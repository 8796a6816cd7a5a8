#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The XML text of value trees, byte for byte what juce::ValueTree::createXml followed by
    juce::XmlElement::writeTo with the default text format makes of them, written straight from
    the tree. The framework's way first builds elements whose every attribute name passes through
    its one shared string pool under a lock, on which threads making patch text at once wait. */
namespace Orb
{
/** The XML declaration and the blank line after it. */
void writeXmlDeclaration (juce::OutputStream& out);

/** The tree as one element, its first line indented by indentation spaces, with no newline after
    its last line. */
void writeXmlElement (juce::OutputStream& out, const juce::ValueTree& tree, int indentation = 0);

/** For an element whose children are written one at a time: the start tag of tree (its children
    are not looked at), then each child as a newline followed by writeXmlElement at indentation
    + 2, then writeXmlEndTag. Only for an element that gets at least one child. */
void writeXmlStartTag (juce::OutputStream& out, const juce::ValueTree& tree, int indentation = 0);
void writeXmlEndTag (juce::OutputStream& out, const juce::ValueTree& tree, int indentation = 0);

/** The framework's line break (CR LF): what goes before each child written after
    writeXmlStartTag, and after the end tag to close a document. */
void writeXmlNewLine (juce::OutputStream& out);

/** A whole document, as createXml()->toString() gives it: the declaration, the tree's element and
    a newline. Nothing for an invalid tree. */
void writeXmlDocument (juce::OutputStream& out, const juce::ValueTree& tree);

/** The text of writeXmlDocument and of writeXmlElement, in a block of its own. */
juce::MemoryBlock xmlDocument (const juce::ValueTree& tree);
juce::MemoryBlock xmlElement (const juce::ValueTree& tree, int indentation = 0);

/** At least the number of bytes writeXmlElement writes for any tree that differs from shape only
    in the values of its number properties (int, int64, double or bool), whatever they are. */
juce::int64 maxXmlElementBytes (const juce::ValueTree& shape, int indentation = 0);
} // namespace Orb
