/*
 * Both texts are walked in step as raw bytes: spaces are skipped, digit runs are compared by
 * helpers, and other characters by their upper-case value. These byte tests hold for ASCII alone,
 * so naturalCompare scans both texts first and passes the pair to JUCE if either has a byte of 128
 * or more. The helpers get copies of the pointers, so after a tie the main loop steps through the
 * same digits again.
 */
#include "app/NaturalOrder.h"

namespace
{
// The framework's character tests, as they answer for ASCII.
bool isSpace (unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool isDigit (unsigned char c) { return c >= '0' && c <= '9'; }
bool isAlnum (unsigned char c) { return isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
unsigned char upper (unsigned char c) { return (c >= 'a' && c <= 'z') ? (unsigned char) (c - 'a' + 'A') : c; }

bool isAscii (const unsigned char* s)
{
    for (; *s != 0; ++s)
        if (*s >= 128)
            return false;
    return true;
}

// Digit runs: without leading zeros the longer run is the larger number, else equal lengths
// compare by their first differing digit.
int compareRight (const unsigned char* s1, const unsigned char* s2)
{
    for (int bias = 0;;)
    {
        const auto c1 = *s1++, c2 = *s2++;
        const bool d1 = isDigit (c1), d2 = isDigit (c2);
        if (! (d1 || d2))
            return bias;
        // The shorter run is smaller whatever bias holds: "99" against "100" returns -1 although
        // the first digits set bias to 1.
        if (! d1)
            return -1;
        if (! d2)
            return 1;
        if (c1 != c2 && bias == 0)
            bias = c1 < c2 ? -1 : 1;
    }
}

// Digit runs with a leading zero compare digit by digit, as fractions would.
int compareLeft (const unsigned char* s1, const unsigned char* s2)
{
    for (;;)
    {
        const auto c1 = *s1++, c2 = *s2++;
        const bool d1 = isDigit (c1), d2 = isDigit (c2);
        if (! (d1 || d2))
            return 0;
        if (! d1)
            return -1;
        if (! d2)
            return 1;
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
}
} // namespace

int naturalCompare (const juce::String& a, const juce::String& b)
{
    const auto* s1 = reinterpret_cast<const unsigned char*> (a.toRawUTF8());
    const auto* s2 = reinterpret_cast<const unsigned char*> (b.toRawUTF8());
    if (! isAscii (s1) || ! isAscii (s2))
        return a.compareNatural (b);

    for (bool firstLoop = true;; firstLoop = false)
    {
        const bool space1 = isSpace (*s1), space2 = isSpace (*s2);
        // From the second pass on, a space on one side alone decides: "a b" sorts before "ab", but
        // "a " after "a". Leading spaces are ignored.
        if (! firstLoop && (space1 != space2))
        {
            if (*s1 == 0)
                return -1;
            if (*s2 == 0)
                return 1;
            return space2 ? 1 : -1;
        }

        while (isSpace (*s1))
            ++s1;
        while (isSpace (*s2))
            ++s2;

        if (isDigit (*s1) && isDigit (*s2))
        {
            const int result = (*s1 == '0' || *s2 == '0') ? compareLeft (s1, s2) : compareRight (s1, s2);
            if (result != 0)
                return result;
        }

        auto c1 = *s1++, c2 = *s2++;
        if (c1 != c2)
        {
            c1 = upper (c1);
            c2 = upper (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
            continue;
        }

        // The terminating zero counts as not alphanumeric, so "a" sorts before "ab", and
        // punctuation before letters and digits.
        const bool alnum1 = isAlnum (c1), alnum2 = isAlnum (c2);
        if (alnum2 && ! alnum1)
            return -1;
        if (alnum1 && ! alnum2)
            return 1;
        return c1 < c2 ? -1 : 1;
    }
}
