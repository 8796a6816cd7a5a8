/*
 * These checks pin down the order and contents of the shared name and value tables. Entries are
 * looked up by index, so moving one would change what an existing index means.
 */
#include <gtest/gtest.h>

#include "synth/Vocabulary.h"

TEST (Vocabulary, DelayTimesAreBuiltOnceAndSortedByLength)
{
    const auto& times = Orb::delayTimes();
    // Equal addresses show that both calls return the same table.
    EXPECT_EQ (&times, &Orb::delayTimes());
    ASSERT_EQ ((int) times.size(), Orb::numDelayTimes);

    EXPECT_STREQ (times[0].name, "1/32 triplet");
    EXPECT_STREQ (times[1].name, "1/32");
    EXPECT_STREQ (times[8].name, "1/4 triplet");
    EXPECT_FLOAT_EQ (times[8].beats, 0.6666667f);
    EXPECT_STREQ (times[14].name, "1 bar triplet");
    EXPECT_STREQ (times[17].name, "1 bar dotted");
    EXPECT_EQ (times[17].beats, 6.0f);

    // The comparison is strict, so no two entries may have the same length.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_LT (times[i - 1].beats, times[i].beats) << i;
}

TEST (Vocabulary, OutNameTakesTheLowTwoBits)
{
    EXPECT_EQ (Orb::outName (0), "A");
    EXPECT_EQ (Orb::outName (3), "D");
    // 5 is 101 in binary and its low two bits give 1; -1 has all bits set and gives 3.
    EXPECT_EQ (Orb::outName (5), "B");
    EXPECT_EQ (Orb::outName (-1), "D");
}

TEST (Vocabulary, TablesKeepTheirStoredOrder)
{
    const auto& marimba = Orb::materials[1];
    EXPECT_STREQ (marimba.name, "Marimba");
    ASSERT_EQ (marimba.ratios.size(), 5u);
    EXPECT_FLOAT_EQ (marimba.ratios.back(), 2.7f);

    // Ratios and gains are read as pairs, one of each per partial.
    for (const auto& m : Orb::materials)
        EXPECT_EQ (m.ratios.size(), m.gains.size()) << m.name;
    EXPECT_EQ (Orb::materials[5].ratios.size(), 16u);
    EXPECT_FLOAT_EQ (Orb::materials[3].ratios.front(), 0.5f);

    EXPECT_EQ (Orb::ratios[3], 1.0f);
    EXPECT_EQ (Orb::ratioMultipliers[1], 1.0f);
    EXPECT_EQ (Orb::feels[2].beats * Orb::divisions[4].beats, 0.6666667f);

    EXPECT_STREQ (Orb::fxInfo[Orb::BitCrusher].name, "Bit crusher");
    EXPECT_STREQ (Orb::fxInfo[Orb::TiltEq].label2, "");
    EXPECT_STREQ (Orb::opTypeInfo[Orb::WaveFilter].name, "Wave + filter");
    EXPECT_STREQ (Orb::filterNames[Orb::Vowel], "Vowel");
    EXPECT_STREQ (Orb::matrixLfoShapeNames[5], "Sample & hold");
}
