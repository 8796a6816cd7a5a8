/*
 * Checks that naturalCompare orders text as juce::String::compareNatural does, which serves as the
 * reference for each expected result. Both results pass through sign first, so they need to agree
 * only on less, equal or greater. A table of awkward pairs, a long run of random texts and one
 * pair beyond ASCII supply the input.
 */
#include "app/NaturalOrder.h"

#include <gtest/gtest.h>

namespace
{
// Folds a comparison result to -1, 0 or 1: for 7 it gives 1 - 0 = 1, for -3 it gives 0 - 1 = -1.
int sign (int x) { return (x > 0) - (x < 0); }

TEST (NaturalOrder, AgreesWithTheFrameworkOnTrickyCases)
{
    const char* cases[][2] = {
        { "a", "A" }, { "A", "B" }, { "10", "2" }, { "Abc 10", "aBC 2" }, { "Abc 1", "aBC 2" },
        { "x01", "x1" }, { "x010", "x01" }, { "007", "7" }, { "a b", "ab" }, { "a  b", "a b" },
        { " lead", "lead" }, { "", "a" }, { "", "" }, { "-a", "a" }, { "a-", "a" }, { "a 2", "a10" },
        { "E.PIANO 1", "E.PIANO 10" }, { "BRASS   1", "BRASS 1" }, { "1.5", "1.25" }, { "x\t1", "x 1" },
    };
    for (const auto& c : cases)
    {
        const juce::String a (c[0]), b (c[1]);
        EXPECT_EQ (sign (naturalCompare (a, b)), sign (a.compareNatural (b))) << '"' << c[0] << "\" \"" << c[1] << '"';
        EXPECT_EQ (sign (naturalCompare (b, a)), sign (b.compareNatural (a))) << '"' << c[1] << "\" \"" << c[0] << '"';
    }
}

TEST (NaturalOrder, AgreesWithTheFrameworkOnManyRandomTexts)
{
    const juce::String alphabet ("aAbBzZ0012789 \t-._/(");
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    juce::Random random (42);
    const auto text = [&]
    {
        juce::String s;
        // nextInt (9) gives 0 to 8, so empty texts turn up as well.
        for (int n = random.nextInt (9); --n >= 0;)
            s += juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);
        return s;
    };
    for (int i = 0; i < 100000; ++i)
    {
        const auto a = text(), b = text();
        ASSERT_EQ (sign (naturalCompare (a, b)), sign (a.compareNatural (b))) << '"' << a << "\" \"" << b << '"';
    }
}

TEST (NaturalOrder, TextBeyondAsciiIsComparedByTheFramework)
{
    const auto a = juce::String::fromUTF8 ("Über 2"), b = juce::String::fromUTF8 ("über 10");
    EXPECT_EQ (sign (naturalCompare (a, b)), sign (a.compareNatural (b)));
    EXPECT_EQ (sign (naturalCompare (b, a)), sign (b.compareNatural (a)));
}
} // namespace
