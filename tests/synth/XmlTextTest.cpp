/*
 * Compares the XML that Orb writes for a ValueTree with the text JUCE makes of the same tree, and
 * checks that the size bound is never below the real size. Small builders make the trees;
 * frameworkText gives the reference, while fastText and elementText give the text under test as a
 * whole document or as one element at an indentation. Because the comparison is of whole strings,
 * line breaks, wrapping and escapes count as much as the values.
 */
#include "synth/XmlText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>

namespace
{
juce::ValueTree node (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties,
                      std::initializer_list<juce::ValueTree> children = {})
{
    juce::ValueTree tree (type);
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    for (const auto& child : children)
        tree.appendChild (child, nullptr);
    return tree;
}

/** Every character from 1 to 127, and some beyond. */
juce::String everyCharacter()
{
    juce::String text;
    // Starts at 1 because a zero character would end a juce::String.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        text += juce::String::charToString (c);
    return text + juce::String::fromUTF8 ("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9");
}

juce::String frameworkText (const juce::ValueTree& tree)
{
    // createXml gives a null pointer for an invalid tree, so this may be called with valid trees
    // only; the empty tree is checked through xmlDocument alone.
    return tree.createXml()->toString();
}

juce::String fastText (const juce::ValueTree& tree)
{
    const auto text = Orb::xmlDocument (tree);
    return juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getSize());
}

juce::String elementText (const juce::ValueTree& tree, int indentation)
{
    return Orb::xmlElement (tree, indentation).toString();
}

/** Attributes enough to wrap lines several times, of the given value. */
juce::ValueTree wide (const juce::var& value, int count)
{
    juce::ValueTree tree ("Wide");
    // The index makes each name different; setting one name again would replace its value and
    // leave a single attribute.
    for (int i = 0; i < count; ++i)
        tree.setProperty ("a" + juce::String (i), value, nullptr);
    return tree;
}
} // namespace

TEST (XmlText, WritesTheFrameworksTextByteForByte)
{
    juce::MemoryBlock bytes;
    // 150 bytes in all, with zeros among them, so the data cannot be handled as text that ends at
    // a zero.
    for (int i = 0; i < 50; ++i)
        bytes.append ("\x00\xff\x7f", 3);

    const struct
    {
        const char* what;
        juce::ValueTree tree;
    } cases[] = {
        { "an element alone", node ("Orbalin", {}) },
        { "numbers of every kind",
          node ("N", { { "i", INT_MIN }, { "j", juce::int64 (LLONG_MIN) }, { "t", true }, { "f", false },
                       { "d", -DBL_MAX }, { "e", 4.9e-324 }, { "g", 0.1f }, { "h", -123456.78901234567 }, { "z", 0.0 } }) },
        { "every character escaped as the framework escapes it", node ("S", { { "s", everyCharacter() } }) },
        { "line breaks and an empty value", node ("S", { { "n", "a\nb\r\nc" }, { "empty", "" } }) },
        { "binary data", node ("B", { { "data", juce::var (bytes) } }) },
        { "attributes past the wrap length, at every depth",
          node ("Root", { { "name", "a long name that passes the wrap length by itself alone, surely" } },
                { wide (0.123456789, 12), node ("Mid", {}, { wide ("xx", 30), wide (-1.0e-300, 7) }) }) },
        { "children nested and empty", node ("A", { { "v", 1 } }, { node ("B", {}), node ("C", {}, { node ("D", { { "x", "<&>" } }) }) }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (fastText (c.tree), frameworkText (c.tree));
        // An element written on its own at a depth is the framework's text of it at that depth.
        const auto nested = node ("Outer", {}, { c.tree.createCopy() });
        // Two spaces are one level of depth. The element's own text carries no line break at
        // either end, so the test adds both around it. The tree was copied into Outer because a
        // ValueTree can have only one parent.
        EXPECT_EQ ("<Outer>\r\n" + elementText (c.tree, 2) + "\r\n</Outer>", elementText (nested, 0));
    }
    EXPECT_TRUE (Orb::xmlDocument (juce::ValueTree()).isEmpty());
}

TEST (XmlText, TheBoundHoldsWhateverTheNumbersOfTheShape)
{
    // Numbers of the longest texts, in attributes enough to wrap: each longer number can only
    // bring a wrap forward.
    const juce::var longest[] = { -1.2345678901234567e-300, -DBL_MAX, -1.2345678901234567e-5, -98765.432101234567,
                                  INT_MIN, juce::int64 (LLONG_MIN), true };
    // Each shape takes the number as a parameter and keeps its names, other values and children
    // fixed, so two trees of one shape differ in their numbers alone.
    const std::function<juce::ValueTree (const juce::var&)> shapes[] = {
        [] (const juce::var& v) { return wide (v, 40); },
        [] (const juce::var& v) { return node ("P", { { "id", "op1_wave" }, { "value", v } }); },
        [] (const juce::var& v) { return node ("R", { { "name", "some words" } }, { wide (v, 3), wide (v, 9), wide ("text", 5) }); },
    };

    for (const auto& shape : shapes)
    {
        // The bound is taken with 0 in each number's place, yet must cover the same shape holding
        // -DBL_MAX. It therefore cannot depend on the length of the numbers it was given.
        const auto bound = Orb::maxXmlElementBytes (shape (0), 4);
        for (const auto& number : longest)
        {
            SCOPED_TRACE (number.toString().toStdString());
            EXPECT_LE ((juce::int64) elementText (shape (number), 4).getNumBytesAsUTF8(), bound);
        }
    }
}
