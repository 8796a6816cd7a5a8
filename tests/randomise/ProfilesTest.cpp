/*
 * Holds the generator's tables to written-out values: character and part names, the numbers and
 * lists of each profile, and the words used for patch names. Most checks compare with literal
 * copies, so retuning a profile means changing its row here too. Others test what picking relies
 * on, namely that lists have entries, that ratios come from the shared table and that an empty
 * list uses up no random number.
 */
#include "RandomiseTestKit.h"

#include "synth/Vocabulary.h"

#include <algorithm>

using namespace RandomiseTest;

TEST (RandomiseProfiles, CharacterNamesAreAnyThenTheSevenProfiles)
{
    const juce::StringArray expected { "Any", "Keys", "Pad", "Pluck", "Bass", "Bell", "Lead", "Texture" };
    EXPECT_EQ (characterNames(), expected);
    EXPECT_EQ (characterNames().size(), numCharacters);

    // Any has no profile, so character c is found at c - 1: Bass is number 4 and stands at index
    // 3.
    for (int c = 1; c < numCharacters; ++c)
        EXPECT_STREQ (profiles()[(size_t) c - 1].name, expected[c].toRawUTF8());
}

TEST (RandomiseProfiles, PartNamesAndEverythingForAnyOtherValue)
{
    EXPECT_EQ (partName (partOperators), "Operators and routing");
    EXPECT_EQ (partName (partPaths), "Output paths");
    EXPECT_EQ (partName (partEffects), "Effects");
    EXPECT_EQ (partName (partRing), "Ring mod");
    EXPECT_EQ (partName (partMorph), "Morph path");

    for (const int other : { 0, 3, 31, 32, -1 })
        EXPECT_EQ (partName (other), "Everything") << other;
}

TEST (RandomiseProfiles, ScalarValuesPerCharacter)
{
    // The rows below are filled in by position, so the order of these members must match the order
    // of the values.
    struct Row
    {
        const char* name;
        std::vector<int> notes;
        double hold, tail;
        float maxBrightness, selfFeedback, formant, delay, ring, cycle;
        Orb::Randomise::Range attack, sustain, reverb;
    };

    const std::vector<Row> rows {
        { "Keys", { 48, 55, 60, 64 }, 1.2, 0.8, 4200, 0.3f, 0.1f, 0.35f, 0.25f, 0.3f, { 0.001f, 0.01f }, { 0.3f, 0.7f }, { 0.12f, 0.3f } },
        { "Pad", { 48, 55, 60, 67 }, 2.5, 1.5, 3500, 0.3f, 0.35f, 0.4f, 0.3f, 0.8f, { 0.3f, 1.5f }, { 0.6f, 0.95f }, { 0.3f, 0.5f } },
        { "Pluck", { 48, 55, 60, 64 }, 0.6, 0.8, 4200, 0.25f, 0.1f, 0.6f, 0.25f, 0.2f, { 0.001f, 0.003f }, { 0, 0.15f }, { 0.12f, 0.3f } },
        { "Bass", { 36, 43 }, 1.0, 0.4, 1800, 0.5f, 0.05f, 0.1f, 0.15f, 0.2f, { 0.001f, 0.01f }, { 0.4f, 0.9f }, { 0, 0 } },
        { "Bell", { 60, 67, 72 }, 1.0, 2.0, 5000, 0.15f, 0.1f, 0.45f, 0.5f, 0.3f, { 0.001f, 0.005f }, { 0, 0.2f }, { 0.25f, 0.45f } },
        { "Lead", { 60, 72 }, 1.2, 0.6, 4500, 0.6f, 0.2f, 0.6f, 0.25f, 0.5f, { 0.003f, 0.05f }, { 0.6f, 0.9f }, { 0.1f, 0.25f } },
        { "Texture", { 48, 60 }, 2.5, 1.5, 6500, 0.5f, 0.5f, 0.5f, 0.6f, 0.85f, { 0.2f, 2 }, { 0.4f, 0.9f }, { 0.3f, 0.55f } },
    };

    // Asserted first, because the loop uses one index for both lists.
    ASSERT_EQ (profiles().size(), rows.size());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& p = profiles()[i];
        const auto& r = rows[i];
        SCOPED_TRACE (r.name);
        EXPECT_STREQ (p.name, r.name);
        EXPECT_EQ (p.notes, r.notes);
        EXPECT_EQ (p.hold, r.hold);
        EXPECT_EQ (p.tail, r.tail);
        // The numbers are compared exactly, so even a slight change to a profile fails until its
        // row is changed too.
        EXPECT_EQ (p.maxBrightness, r.maxBrightness);
        EXPECT_EQ (p.selfFeedbackChance, r.selfFeedback);
        EXPECT_EQ (p.formantChance, r.formant);
        EXPECT_EQ (p.delayChance, r.delay);
        EXPECT_EQ (p.ringChance, r.ring);
        EXPECT_EQ (p.cycleChance, r.cycle);
        EXPECT_EQ (p.attack.lo, r.attack.lo);
        EXPECT_EQ (p.attack.hi, r.attack.hi);
        EXPECT_EQ (p.sustain.lo, r.sustain.lo);
        EXPECT_EQ (p.sustain.hi, r.sustain.hi);
        EXPECT_EQ (p.reverbMix.lo, r.reverb.lo);
        EXPECT_EQ (p.reverbMix.hi, r.reverb.hi);
    }
}

TEST (RandomiseProfiles, FilterAndEffectListsKeepTheirRepeats)
{
    using F = Orb::FilterType;
    using X = Orb::FxType;
    // Indices follow the profile order: 0 is Keys, 1 Pad, 3 Bass, 4 Bell and 6 Texture.
    const auto& t = profiles();

    EXPECT_EQ (t[3].filters, std::vector<F> { F::LowPass });
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ (t[4].effects, (std::vector<X> { X::Chorus, X::Phaser }));
    // Repeats raise an effect's share of the list: Compressor fills two of five places here.
    // Removing the duplicate would change that balance, and comparing vectors catches it.
    EXPECT_EQ (t[3].effects, (std::vector<X> { X::Drive, X::Chorus, X::TiltEq, X::Compressor, X::Compressor }));
    EXPECT_EQ (t[1].effects, (std::vector<X> { X::Chorus, X::Chorus, X::Phaser, X::TiltEq }));
    EXPECT_EQ (t[6].filters, (std::vector<F> { F::LowPass, F::BandPass, F::Notch, F::Comb, F::Vowel, F::HighPass }));
    EXPECT_EQ (t[0].modRatios, (std::vector<float> { 1, 2, 2, 3, 4, 1, 7, 14 }));
    EXPECT_EQ (t[4].modRatios, (std::vector<float> { 3.5f, 1.5f, 2.5f, 4.5f, 7, 11, 13, 5, 9 }));
    EXPECT_EQ (t[6].carrierRatios, (std::vector<float> { 0.5f, 1, 2, 1.5f, 3 }));
}

TEST (RandomiseProfiles, NoListIsEmptyAndEveryEntryIsUsable)
{
    for (const auto& p : profiles())
    {
        SCOPED_TRACE (p.name);
        // Picks from an empty list would have nothing to give.
        EXPECT_FALSE (p.carrierRatios.empty());
        EXPECT_FALSE (p.modRatios.empty());
        EXPECT_FALSE (p.filters.empty());
        EXPECT_FALSE (p.effects.empty());
        EXPECT_FALSE (p.notes.empty());
        EXPECT_EQ (p.nouns.size(), 6u);

        // std::find compares floats exactly, so a ratio close to a table entry does not count as
        // one.
        const auto inTable = [] (float r) {
            return std::find (std::begin (Orb::ratios), std::end (Orb::ratios), r) != std::end (Orb::ratios);
        };
        for (const float r : p.carrierRatios)
            EXPECT_TRUE (inTable (r)) << r;
        for (const float r : p.modRatios)
            EXPECT_TRUE (inTable (r)) << r;

        // Delay and reverb come by their own rules, never from the list.
        for (const auto fx : p.effects)
        {
            EXPECT_NE (fx, Orb::FxType::None);
            EXPECT_NE (fx, Orb::FxType::Delay);
            EXPECT_NE (fx, Orb::FxType::Reverb);
        }
    }

    EXPECT_EQ (adjectives().size(), 16u);
}

TEST (RandomiseProfiles, TheVariationAuditionsWithKeysAtSevenKilohertz)
{
    const auto v = variationProfile();
    EXPECT_STREQ (v.name, "Keys");
    EXPECT_EQ (v.notes, keysChord);
    EXPECT_EQ (v.maxBrightness, 7000.0f);
    // The wider limit must belong to a separate copy; the Keys entry in the shared table keeps its
    // 4200.
    EXPECT_EQ (profiles().front().maxBrightness, 4200.0f);
}

TEST (RandomiseProfiles, NamesAreAnAdjectiveAndANounOfTheProfile)
{
    juce::Random random (3);
    // The 140 names below, twenty for each of seven profiles, are drawn from one random sequence.
    Dice dice (random);

    for (const auto& p : profiles())
        for (int i = 0; i < 20; ++i)
        {
            const auto words = juce::StringArray::fromTokens (nameFor (p, dice), " ", "");
            // This also requires both lists to hold single words, since one with a space in it
            // would split into three.
            ASSERT_EQ (words.size(), 2);
            const auto& adj = adjectives();
            EXPECT_TRUE (std::any_of (adj.begin(), adj.end(), [&] (const char* a) { return words[0] == a; })) << words[0];
            EXPECT_TRUE (std::any_of (p.nouns.begin(), p.nouns.end(), [&] (const char* n) { return words[1] == n; }))
                << words[1];
        }
}

TEST (RandomiseProfiles, ThePickFromAnEmptyListGivesTheFallbackWithoutADraw)
{
    // Two generators with the same seed stay in step as long as both make the same draws. b is
    // left alone, so equal next numbers show that the pick took nothing from a. A hidden draw
    // would shift what follows for a given seed.
    juce::Random a (9), b (9);
    Dice dice (a);
    EXPECT_EQ (dice.pick (std::vector<int> {}, 7), 7);
    EXPECT_EQ (a.nextInt(), b.nextInt());
}
