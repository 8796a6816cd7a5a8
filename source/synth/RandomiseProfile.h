#pragma once

// Shared by the randomiser's own sources only: character profiles and the dice.

#include "synth/Randomise.h"
#include "synth/Vocabulary.h"

#include <functional>
#include <vector>

struct AuditionResult;

namespace Orb::Randomise
{
/** A low and a high end. */
struct Range
{
    float lo;
    float hi;
};

/** One character's settings for the generator. */
struct Profile
{
    const char* name;
    Range attack;     // seconds
    Range decay;      // seconds
    Range sustain;    // 0..1, drawn linearly
    Range release;    // seconds
    Range modDecay;   // factor on the decay of a modulator, linear
    Range modSustain; // linear
    Range linkAmount; // linear
    std::vector<float> carrierRatios;
    std::vector<float> modRatios;
    float selfFeedbackChance;
    float formantChance;
    Range cutoff;    // hertz
    Range filterEnv; // semitones, linear, rounded
    std::vector<FilterType> filters;
    std::vector<FxType> effects;
    Range reverbMix; // linear; a high end of 0 means no reverb
    float delayChance;
    float ringChance;
    float cycleChance;
    std::vector<int> notes; // audition chord
    double hold;            // seconds
    double tail;            // seconds
    float maxBrightness;    // hertz
    std::vector<const char*> nouns;

    bool is (const char* other) const;
};

/** The seven profiles, Keys to Texture; built once, on first use, from any thread. */
const std::vector<Profile>& profiles();

/** The 16 name adjectives. */
const std::vector<const char*>& adjectives();

/** The profile the variation and Any-levelling audition with: Keys, 7000 Hz limit. */
Profile variationProfile();

/** Every draw of the generator, from the caller's juce::Random. */
class Dice
{
public:
    explicit Dice (juce::Random& r) : random (r) {}

    /** Uniform in [0, 1). */
    float u() { return random.nextFloat(); }
    int nextInt (int n) { return n > 0 ? random.nextInt (n) : 0; }
    bool chance (float p) { return u() < p; }
    float uniform (float a, float b) { return a + (b - a) * u(); }
    float logUniform (float a, float b);

    /** Log-uniform when the low end is above 0, else linear. */
    float general (Range r);
    float linear (Range r) { return r.lo + (r.hi - r.lo) * u(); }
    /** The linear draw with a u taken earlier. */
    static float linearAt (Range r, float u0) { return r.lo + (r.hi - r.lo) * u0; }

    /** A pick from a list; an empty list gives the fallback without a draw. */
    template <typename T>
    T pick (const std::vector<T>& list, T fallback)
    {
        if (list.empty())
            return fallback;
        return list[(size_t) random.nextInt ((int) list.size())];
    }

private:
    juce::Random& random;
};

/** Adjective, space, noun of the profile. */
juce::String nameFor (const Profile& profile, Dice& dice);

/** Audible, free of offset and below the brightness limit. */
bool accepted (const AuditionResult& result, float maxBrightness);

/** How a patch is heard: the processor's offline audition of its current patch, or a
    stand-in that wraps it. */
using Listen = std::function<AuditionResult (const std::vector<int>& notes, double hold, double tail)>;

/** The processor's own offline audition. */
Listen auditionOf (const OrbalinProcessor& processor);

void generate (OrbalinProcessor& processor, Character character, int parts, juce::Random& random, const Listen& listen);
void vary (OrbalinProcessor& processor, float amount, juce::Random& random, const Listen& listen);

/** Makes attempts with build (attempt number) until the profile's chord is heard as accepted
    or the last attempt is made; every attempt after the first starts again from the patch as
    it was. The kept attempt is then levelled. False, with the patch as it was, when the last
    attempt does not render finitely. */
bool attemptUntilAccepted (OrbalinProcessor& processor, const Profile& profile, const Listen& listen, int attempts,
                           const std::function<void (int attempt)>& build);

/** Levels with the profile's chord. first, when given, is the audition of the patch as it
    stands (the last attempt's), which the first pass would otherwise render again. */
void level (OrbalinProcessor& processor, const Profile& profile, const Listen& listen,
            const AuditionResult* first = nullptr);
} // namespace Orb::Randomise
