/*
 * Holds the fixed table of sound characters and the loop that turns random builds into a patch
 * worth keeping. A profile supplies the ranges and weighted lists for the dice, and also the
 * chord, timing and brightness limit for judging the result. The loop saves the state, runs the
 * caller's build step, listens, and stops at the first accepted result. It then either levels the
 * patch or restores the saved state. Table order matters, since the generator finds a profile by
 * its position.
 */
#include "synth/RandomiseProfile.h"

#include "synth/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace Orb::Randomise
{
// Compares the text, not the pointers. A misspelt name gives no error; it simply doesn't match,
// and the caller falls through to its default values.
bool Profile::is (const char* other) const { return std::strcmp (name, other) == 0; }

const std::vector<Profile>& profiles()
{
    using F = FilterType;
    using X = FxType;

    // Entries must keep the order of the Character enum, and values the order of Profile's fields,
    // as they are filled by position. Repeats in a list are weights: Keys has carrier ratio 1 in
    // three of five places. The table is built once and lives to the end of the program, so
    // references to its entries stay valid.
    static const std::vector<Profile> table {
        { "Keys",
          { 0.001f, 0.01f }, { 0.8f, 2.5f }, { 0.3f, 0.7f }, { 0.3f, 0.9f },
          { 0.3f, 0.8f }, { 0.05f, 0.35f }, { 0.2f, 0.5f },
          { 1, 1, 1, 2, 0.5f }, { 1, 2, 2, 3, 4, 1, 7, 14 },
          0.3f, 0.1f,
          { 2000, 8000 }, { 0, 24 },
          { F::LowPass, F::LowPass, F::BandPass, F::Off },
          { X::Chorus, X::Phaser, X::TiltEq, X::Drive },
          { 0.12f, 0.3f }, 0.35f, 0.25f, 0.3f,
          { 48, 55, 60, 64 }, 1.2, 0.8, 4200,
          { "Tine", "Glass", "Velvet", "Hammer", "Parlour", "Felt" } },

        { "Pad",
          { 0.3f, 1.5f }, { 1.5f, 4 }, { 0.6f, 0.95f }, { 1, 3 },
          { 1, 2 }, { 0.5f, 0.9f }, { 0.1f, 0.35f },
          { 1, 1, 0.5f, 2 }, { 1, 2, 0.5f, 3, 1, 4 },
          0.3f, 0.35f,
          { 800, 5000 }, { -6, 18 },
          { F::LowPass, F::LowPass, F::BandPass, F::Vowel },
          { X::Chorus, X::Chorus, X::Phaser, X::TiltEq },
          { 0.3f, 0.5f }, 0.4f, 0.3f, 0.8f,
          { 48, 55, 60, 67 }, 2.5, 1.5, 3500,
          { "Haze", "Drift", "Choir", "Tide", "Aurora", "Mist" } },

        { "Pluck",
          { 0.001f, 0.003f }, { 0.2f, 0.8f }, { 0, 0.15f }, { 0.2f, 0.5f },
          { 0.15f, 0.5f }, { 0, 0.1f }, { 0.3f, 0.7f },
          { 1, 1, 2 }, { 1, 2, 3, 4, 5, 7 },
          0.25f, 0.1f,
          { 800, 4000 }, { 12, 36 },
          { F::LowPass, F::LowPass, F::BandPass, F::Comb },
          { X::Chorus, X::Phaser, X::Drive, X::Compressor },
          { 0.12f, 0.3f }, 0.6f, 0.25f, 0.2f,
          { 48, 55, 60, 64 }, 0.6, 0.8, 4200,
          { "Pick", "Kalimba", "Harp", "Spark", "Koto", "Drop" } },

        { "Bass",
          { 0.001f, 0.01f }, { 0.3f, 1.2f }, { 0.4f, 0.9f }, { 0.1f, 0.3f },
          { 0.2f, 0.8f }, { 0.2f, 0.6f }, { 0.3f, 0.7f },
          { 0.5f, 1, 1 }, { 0.5f, 1, 1, 2, 3 },
          0.5f, 0.05f,
          { 300, 2500 }, { 6, 30 },
          { F::LowPass },
          { X::Drive, X::Chorus, X::TiltEq, X::Compressor, X::Compressor },
          { 0, 0 }, 0.1f, 0.15f, 0.2f,
          { 36, 43 }, 1.0, 0.4, 1800,
          { "Sub", "Rubber", "Growl", "Thump", "Low", "Weight" } },

        { "Bell",
          { 0.001f, 0.005f }, { 2, 5 }, { 0, 0.2f }, { 1.5f, 4 },
          { 0.3f, 0.8f }, { 0, 0.2f }, { 0.25f, 0.55f },
          { 1, 1, 2, 0.5f }, { 3.5f, 1.5f, 2.5f, 4.5f, 7, 11, 13, 5, 9 },
          0.15f, 0.1f,
          { 3000, 12000 }, { 0, 12 },
          { F::LowPass, F::HighPass, F::BandPass, F::Off },
          { X::Chorus, X::Phaser },
          { 0.25f, 0.45f }, 0.45f, 0.5f, 0.3f,
          { 60, 67, 72 }, 1.0, 2.0, 5000,
          { "Chime", "Temple", "Crystal", "Gong", "Frost", "Carillon" } },

        { "Lead",
          { 0.003f, 0.05f }, { 0.5f, 2 }, { 0.6f, 0.9f }, { 0.2f, 0.6f },
          { 0.6f, 1.5f }, { 0.4f, 0.8f }, { 0.3f, 0.6f },
          { 1, 1, 2 }, { 1, 2, 3, 1 },
          0.6f, 0.2f,
          { 1500, 7000 }, { 0, 24 },
          { F::LowPass, F::LowPass, F::BandPass, F::Vowel },
          { X::Drive, X::Chorus, X::Phaser, X::Compressor },
          { 0.1f, 0.25f }, 0.6f, 0.25f, 0.5f,
          { 60, 72 }, 1.2, 0.6, 4500,
          { "Solo", "Laser", "Reed", "Siren", "Edge", "Flare" } },

        { "Texture",
          { 0.2f, 2 }, { 2, 6 }, { 0.4f, 0.9f }, { 1.5f, 4 },
          { 0.8f, 3 }, { 0.3f, 0.9f }, { 0.2f, 0.8f },
          { 0.5f, 1, 2, 1.5f, 3 }, { 0.25f, 0.5f, 1.5f, 3.5f, 7, 11, 13, 16 },
          0.5f, 0.5f,
          { 400, 8000 }, { -24, 24 },
          { F::LowPass, F::BandPass, F::Notch, F::Comb, F::Vowel, F::HighPass },
          { X::Phaser, X::BitCrusher, X::Chorus, X::TiltEq },
          { 0.3f, 0.55f }, 0.5f, 0.6f, 0.85f,
          { 48, 60 }, 2.5, 1.5, 6500,
          { "Static", "Swarm", "Machine", "Orbit", "Ghost", "Fracture" } },
    };

    return table;
}

const std::vector<const char*>& adjectives()
{
    // Sixteen adjectives with six nouns per profile give 96 possible names for each character.
    static const std::vector<const char*> list { "Bright", "Hollow", "Woven",  "Silver", "Dusky",   "Neon",
                                                 "Liquid", "Amber",  "Distant", "Folded", "Iron",   "Soft",
                                                 "Copper", "Polar",  "Wild",    "Quiet" };
    return list;
}

Profile variationProfile()
{
    // A copy, so the shared table keeps its own limit. The Keys chord and timing are used for
    // judging, with the brightness limit raised from 4200 to 7000 because the varied patch may be
    // of any character.
    auto copy = profiles().front();
    copy.maxBrightness = 7000.0f;
    return copy;
}

juce::StringArray characterNames()
{
    juce::StringArray names { "Any" };
    for (const auto& p : profiles())
        names.add (p.name);
    return names;
}

juce::String partName (int part)
{
    // Matches single flags. A combination such as 1 + 2 = 3 fits no case and is called
    // "Everything".
    switch (part)
    {
        case partOperators: return "Operators and routing";
        case partPaths: return "Output paths";
        case partEffects: return "Effects";
        case partRing: return "Ring mod";
        case partMorph: return "Morph path";
        default: return "Everything";
    }
}

// Spreads values evenly by ratio, so low values get as much room as high ones. From 0.15 to 1.5, a
// draw of 0.5 gives about 0.47, where a linear draw would give 0.825. Both ends must be above
// zero.
float Dice::logUniform (float a, float b) { return a * std::pow (b / a, u()); }

// A range that starts at 0 can't be spread by ratio, as b / a would divide by zero, so it is drawn
// linearly.
float Dice::general (Range r) { return r.lo > 0.0f ? logUniform (r.lo, r.hi) : linear (r); }

juce::String nameFor (const Profile& profile, Dice& dice)
{
    const juce::String adjective (dice.pick<const char*> (adjectives(), "New"));
    const juce::String noun (dice.pick<const char*> (profile.nouns, "Patch"));
    return adjective + " " + noun;
}

bool accepted (const AuditionResult& result, float maxBrightness)
{
    // All limits are strict, and a NaN in any of the measurements fails its comparison, so such a
    // result is rejected too.
    return result.ok && result.rms > 0.02f && result.dc < 0.02f && result.brightnessHz < maxBrightness;
}

bool attemptUntilAccepted (OrbalinProcessor& processor, const Profile& profile, const Listen& listen, int attempts,
                           const std::function<void (int attempt)>& build)
{
    const auto saved = processor.saveState();
    AuditionResult result;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        // The first attempt works on the state just saved. Later ones reload it, so that nothing
        // from a rejected build carries over into the next.
        if (attempt > 0)
            processor.loadState (saved);

        build (attempt);
        result = listen (profile.notes, profile.hold, profile.tail);

        // If no attempt is accepted, the loop ends with the last build still loaded. That one is
        // kept as long as it rendered, even if it is too quiet or too bright.
        if (accepted (result, profile.maxBrightness))
            break;
    }

    // A patch that does not even render finitely is not kept.
    if (! result.ok)
    {
        processor.loadState (saved);
        return false;
    }

    // Levelling waits until a patch is settled, so rejected attempts don't pay for it. The last
    // audition's result is handed over with it.
    level (processor, profile, listen, &result);
    return true;
}
} // namespace Orb::Randomise
