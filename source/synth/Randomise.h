#pragma once

#include <juce_core/juce_core.h>

class OrbalinProcessor;

/** The random patch generator: new patches in one of seven characters, variations of the
    current patch, and levelling. Everything runs on the caller's thread and draws only from
    the juce::Random the caller passes, so the same seed on the same patch gives the same result.
*/
namespace Orb::Randomise
{
/** The generator's characters; Any picks one of the other seven once per generation. */
enum class Character
{
    Any = 0,
    Keys,
    Pad,
    Pluck,
    Bass,
    Bell,
    Lead,
    Texture
};

constexpr int numCharacters = 8;

/** The part flags of generate(); they combine as a bit set. */
constexpr int partOperators = 1;   // operator definitions, instances, links, LFOs, sensitivities
constexpr int partPaths = 2;       // the used output paths
constexpr int partEffects = 4;     // the effect slots of every path
constexpr int partRing = 8;        // the ring modulator and its path
constexpr int partMorph = 16;      // morph position, path points and timing
constexpr int partEverything = 31; // all of them, from a reset patch, with a new name

/** "Any" followed by the seven character names; the index is the Character value. */
juce::StringArray characterNames();

/** The menu name of one part flag; "Everything" for any other value. */
juce::String partName (int part);

/** Builds a new random patch (parts 31) or new random parts of the current one in the
    processor, auditions and retries it, levels it, names it (parts 31 only) and publishes it.
    When even the last attempt does not render finitely, the patch is left as it was. */
void generate (OrbalinProcessor& processor, Character character, int parts, juce::Random& random);

/** Moves the current patch a little around its values (amount 0.15, 0.3 or 0.6 from the
    editor), auditions and retries with half the amount, then levels and publishes it.
    When even the last attempt does not render finitely, the patch is left as it was. */
void vary (OrbalinProcessor& processor, float amount, juce::Random& random);

/** Steers master (and, when master alone is not enough, the carrier trims, ring amount and
    path levels) towards the target loudness, judged with the character's audition chord;
    Any uses the chord that the variation uses. A silent or non-finite patch is left alone. */
void level (OrbalinProcessor& processor, Character character);
} // namespace Orb::Randomise
