/*
 * Runs generate with fixed seeds and checks the patch it leaves in the processor: its graph,
 * effects, pan, ring, morph points, name and loudness. checkStructure holds the rules for a whole
 * patch, while the tests for single parts compare parameter values and layout before and after.
 * generate makes up to eight attempts, judges each by an audition and then levels the master.
 * Tests that need a certain verdict pass their own ear in place of the rendered sound, and count
 * its calls to tell attempts from levelling.
 */
#include "RandomiseTestKit.h"

#include "synth/Vocabulary.h"

#include <algorithm>

using namespace RandomiseTest;

namespace
{
using Orb::ParamId;

const std::array<juce::Colour, 4> customColours { juce::Colour (0xff102030), juce::Colour (0xff405060),
                                                   juce::Colour (0xff708090), juce::Colour (0xffa0b0c0) };

// Spreads n groups evenly over eight columns and gives the left column of group k. With n = 2, k =
// 0 gives 0.5 * 4 - 1 = 1 and k = 1 gives 1.5 * 4 - 1 = 5; with n = 4 the columns are 0, 2, 4 and
// 6. The upper limit of 6 leaves room for the group's second column, c + 1.
int columnFor (int k, int n) { return juce::jlimit (0, 6, (int) std::nearbyint ((k + 0.5) * 8.0 / n - 1.0)); }

bool contains (const std::vector<int>& list, int v) { return std::find (list.begin(), list.end(), v) != list.end(); }

// The cast to T lets a parameter read as an int be looked up in a list of enum values.
template <typename T>
bool listHolds (const std::vector<T>& list, int v)
{
    return std::find (list.begin(), list.end(), (T) v) != list.end();
}

/** Everything the generator promises about a whole new patch of one character. */
void checkStructure (const OrbalinProcessor& p, const Profile& profile)
{
    const auto& layout = p.layout;
    const auto outs = outputsOf (layout);
    const int n = (int) outs.size();

    // A failed ASSERT leaves this function but not the test that called it. The lower bound
    // matters below, since columnFor divides by n.
    ASSERT_GE (n, 1);
    ASSERT_LE (n, 4);
    EXPECT_GE (layout.numDefs, 1);
    EXPECT_LE (layout.numDefs, 8);

    // Carrier groups stand in their columns: carriers low, modulators above them.
    std::vector<bool> carrierAtColumn ((size_t) n, false);
    for (int i = 0; i < Orb::Layout::numInsts; ++i)
    {
        const auto& in = layout.inst[(size_t) i];
        if (! in.used)
            continue;
        EXPECT_LT (in.def, layout.numDefs);

        // An instance with an output path is a carrier; a negative out marks a modulator.
        if (in.out >= 0)
        {
            // The group number is the path's position in outs, not the path itself. With outs { 1,
            // 3 }, a carrier on path 3 is in group 1 and belongs in column 5 or 6.
            const int k = (int) (std::find (outs.begin(), outs.end(), in.out) - outs.begin());
            const int c = columnFor (k, n);
            EXPECT_TRUE (in.col == c || in.col == c + 1) << "carrier slot " << i;
            EXPECT_TRUE (in.row == 5 || in.row == 6) << "carrier slot " << i;
            // A carrier may stand in either column of its group, but the first column must hold at
            // least one, which is checked after the loop.
            if (in.col == c)
                carrierAtColumn[(size_t) k] = true;

            const auto op = [&] (const char* name) { return ParamId::op (in.def, name); };
            // The margin of 1e-4 here and in the range checks below absorbs float rounding at the
            // ends of a range.
            EXPECT_GE (plain (p, op ("s")), 0.5f - 1e-4f) << "carrier sustain floor";
            EXPECT_GE (plain (p, op ("level")), 0.75f - 1e-4f);
            EXPECT_LE (plain (p, op ("level")), 0.95f + 1e-4f);

            const int type = rounded (p, op ("type"));
            if (profile.is ("Bell"))
                EXPECT_NE (type, Orb::WaveFilter);
            if (profile.is ("Lead"))
                EXPECT_TRUE (type != Orb::Pluck && type != Orb::Modal);
        }
        else
        {
            EXPECT_GE (in.row, 1) << "modulator slot " << i;
            EXPECT_LE (in.row, 4) << "modulator slot " << i;
            bool inAGroup = false;
            // The columns of each group are tried, because a modulator has no output path that
            // would tell which group it belongs to.
            for (int k = 0; k < n; ++k)
                inAGroup = inAGroup || in.col == columnFor (k, n) || in.col == columnFor (k, n) + 1;
            EXPECT_TRUE (inAGroup) << "modulator slot " << i;
        }
    }
    for (int k = 0; k < n; ++k)
        EXPECT_TRUE (carrierAtColumn[(size_t) k]) << "no carrier in the column of output " << k;

    for (const auto& ln : layout.link)
        if (ln.used)
            EXPECT_TRUE (layout.inst[(size_t) ln.from].used && layout.inst[(size_t) ln.to].used);

    // Effects: character effect, delay, reverb, in that order, only on used paths. Every delay
    // and every reverb of the patch shares one setting.
    std::vector<std::vector<float>> delays, reverbs;
    // Collects the settings of one effect slot so that two slots can be compared as whole vectors.
    // Indices 0 to 3 are mix, p1, p2 and p3; a synced effect adds its time choice at index 4,
    // which the delay checks use to look up the beats.
    const auto knobsOf = [&p] (int path, int s, bool synced) {
        std::vector<float> k;
        for (const char* name : { "mix", "p1", "p2", "p3" })
            k.push_back (plain (p, ParamId::fx (path, s, name)));
        if (synced)
            k.push_back ((float) rounded (p, ParamId::fx (path, s, "stime")));
        return k;
    };

    for (int path = 0; path < 4; ++path)
    {
        std::vector<int> types;
        for (int s = 0; s < 4; ++s)
            types.push_back (rounded (p, ParamId::fx (path, s, "type")));

        // i moves on only when a slot holds the effect expected next, so each of the three may be
        // absent. Chorus, Delay, None, None takes i from 0 to 2, and the last two slots must then
        // be empty. A delay after a reverb is not consumed and fails in the closing loop. On a
        // path without a carrier i stays 0, so its four slots must be None.
        size_t i = 0;
        if (contains (outs, path))
        {
            if (i < 4 && listHolds (profile.effects, types[i]))
                ++i;
            if (i < 4 && types[i] == Orb::Delay)
                delays.push_back (knobsOf (path, (int) i++, true));
            if (i < 4 && types[i] == Orb::Reverb)
            {
                EXPECT_FALSE (profile.is ("Bass"));
                const float mix = plain (p, ParamId::fx (path, (int) i, "mix"));
                EXPECT_GE (mix, profile.reverbMix.lo - 1e-4f);
                EXPECT_LE (mix, profile.reverbMix.hi + 1e-4f);
                // The postfix increment hands knobsOf the slot just matched and leaves i at the
                // next one.
                reverbs.push_back (knobsOf (path, (int) i++, false));
            }
        }
        for (; i < 4; ++i)
            EXPECT_EQ (types[i], Orb::None) << "path " << path << " slot " << i;
    }

    for (const auto& d : delays)
    {
        EXPECT_EQ (d, delays.front());
        EXPECT_TRUE (d[0] >= 0.15f - 1e-4f && d[0] <= 0.3f + 1e-4f) << "delay mix " << d[0];
        EXPECT_NEAR (d[1], 0.5f, 1e-4f);
        EXPECT_TRUE (d[2] >= 0.3f - 1e-4f && d[2] <= 0.55f + 1e-4f) << "delay feedback " << d[2];
        EXPECT_TRUE (d[3] >= 0.3f - 1e-4f && d[3] <= 1.0f + 1e-4f) << "ping-pong " << d[3];

        // 1/16 dotted, 1/8 triplet, 1/8, 1/8 dotted, 1/4 or 1/4 dotted.
        const float beats = Orb::delayTimes()[(size_t) d[4]].beats;
        // Lengths are in quarter notes: a dotted 1/16 is 0.25 * 1.5 = 0.375. A third has no exact
        // float value, so the comparison allows 0.001.
        const std::vector<float> lengths { 0.375f, 1.0f / 3.0f, 0.5f, 0.75f, 1.0f, 1.5f };
        EXPECT_TRUE (std::any_of (lengths.begin(), lengths.end(), [beats] (float b) { return std::abs (b - beats) < 0.001f; }))
            << "delay of " << beats << " beats";
    }
    for (const auto& r : reverbs)
        EXPECT_EQ (r, reverbs.front());

    // Pan spreads from left to right, at most 0.4 from the centre.
    for (int k = 0; k < n; ++k)
    {
        // The sign is checked for the first and last path in use; those between them need only
        // stay within 0.4.
        const float pan = plain (p, ParamId::path (outs[(size_t) k], "pan"));
        EXPECT_LE (std::abs (pan), 0.4f + 1e-4f);
        if (n == 1)
            EXPECT_NEAR (pan, 0.0f, 1e-6f);
        else if (k == 0)
            EXPECT_LT (pan, 0.0f);
        else if (k == n - 1)
            EXPECT_GT (pan, 0.0f);
    }

    // The ring modulator needs two paths, and takes two different ones.
    const bool ringOn = plain (p, ParamId::ring ("on")) > 0.5f;
    if (n == 1)
        EXPECT_FALSE (ringOn);
    if (ringOn)
    {
        const int a = rounded (p, ParamId::ring ("inA")), b = rounded (p, ParamId::ring ("inB"));
        EXPECT_NE (a, b);
        EXPECT_TRUE (contains (outs, a));
        EXPECT_TRUE (contains (outs, b));
        // The floor on as applies when the ring feeds a path without a carrier; a destination in
        // outs is not tested for it.
        const int dest = rounded (p, ParamId::ring ("dest"));
        if (! contains (outs, dest))
            EXPECT_GE (plain (p, ParamId::path (dest, "as")), 0.6f - 1e-4f);
    }

    EXPECT_EQ (rounded (p, ParamId::morph ("mode")), 0);
    ASSERT_GE (layout.points.size(), 2u);
    for (const auto& pt : layout.points)
    {
        EXPECT_TRUE (pt.x >= 0.0f && pt.x <= 1.0f && pt.y >= 0.0f && pt.y <= 1.0f);
        EXPECT_TRUE (pt.t >= 0.0f && pt.t <= 1.0f);
    }

    const float master = plain (p, "master");
    EXPECT_GE (master, 0.15f - 1e-4f);
    EXPECT_LE (master, 1.0f + 1e-4f);
}

// The parameter is the character's number, which the test casts to Character.
class GenerateCharacter : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (GenerateCharacter, WholePatchesKeepTheCharactersRulesAndAreAccepted)
{
    const auto character = (Character) GetParam();
    const auto& profile = profileOf (character);

    for (const int seed : { 1, 2 })
    {
        SCOPED_TRACE (juce::String (profile.name) + " seed " + juce::String (seed));
        OrbalinProcessor p;
        // Set before generating, so that the later comparison shows whether the user's colours
        // outlast a whole new patch.
        p.layout.colour = customColours;

        juce::Random random (seed);
        generate (p, character, partEverything, random);

        checkStructure (p, profile);
        EXPECT_EQ (p.layout.colour, customColours);

        const auto words = juce::StringArray::fromTokens (p.layout.name, " ", "");
        // Asserted before words[1] is read; a name that splits into more or fewer than two words
        // ends the test here.
        ASSERT_EQ (words.size(), 2);
        EXPECT_TRUE (std::any_of (profile.nouns.begin(), profile.nouns.end(), [&] (const char* w) { return words[1] == w; }));

        // The levelled result still passes the character's test, and sits near the target loudness.
        const auto heard = p.audition (profile.notes, profile.hold, profile.tail);
        EXPECT_TRUE (heard.ok);
        EXPECT_GT (heard.rms, 0.02f);
        EXPECT_LT (heard.dc, 0.02f);
        EXPECT_LT (heard.brightnessHz, profile.maxBrightness);
        // A quiet patch can drive the master to its top of 1.0 and still fall short of 0.16, so
        // loudness is judged only when the master stopped below that.
        if (plain (p, "master") < 0.999f)
            EXPECT_NEAR (heard.rms, 0.16f, 0.03f);
    }
}

// Range leaves out its end, so this gives 1 to 7. Number 0 is Any, which has no profile of its own
// to check against.
INSTANTIATE_TEST_SUITE_P (Randomise, GenerateCharacter, ::testing::Range (1, 8),
                          [] (const auto& info) { return characterNames()[info.param].toStdString(); });

TEST (Generate, TheSameSeedOnTheSamePatchGivesTheSamePatch)
{
    for (const auto character : { Character::Any, Character::Pluck, Character::Bass })
    {
        juce::String first;
        // Each run starts from a new processor and the same random seed. Comparing the saved state
        // as XML covers the stored layout along with the parameters.
        for (int run = 0; run < 2; ++run)
        {
            OrbalinProcessor p;
            juce::Random random (77);
            generate (p, character, partEverything, random);
            const auto text = p.saveState().toXmlString();
            if (run == 0)
                first = text;
            else
                EXPECT_EQ (text, first) << characterNames()[(int) character];
        }
    }
}

TEST (Generate, AnyUsesOneProfileForNameAndRules)
{
    // With Any, the name's noun belongs to one profile, and that profile's rules hold.
    for (const int seed : { 4, 5 })
    {
        OrbalinProcessor p;
        juce::Random random (seed);
        generate (p, Character::Any, partEverything, random);

        const auto noun = juce::StringArray::fromTokens (p.layout.name, " ", "")[1];
        const Profile* owner = nullptr;
        // The search does not stop at a match, so a noun shared by two profiles would be credited
        // to the later one; the check relies on nouns belonging to one profile.
        for (const auto& prof : profiles())
            for (const auto* w : prof.nouns)
                if (noun == w)
                    owner = &prof;
        ASSERT_NE (owner, nullptr) << p.layout.name;
        SCOPED_TRACE (owner->name);
        checkStructure (p, *owner);
    }
}

namespace
{
// Sorts a parameter id into the part of generate that may change it, going by its prefix.
int partOf (const juce::String& id)
{
    if (id.startsWith ("op") || id.startsWith ("in") || id.startsWith ("ln") || id.startsWith ("ml_"))
        return partOperators;
    // This must come before the path prefixes: an effect id such as one starting A_fx would
    // otherwise be counted as a path parameter.
    if (id.contains ("_fx"))
        return partEffects;
    if (id.startsWith ("rm_") || id.startsWith ("rp_"))
        return partRing;
    if (id.startsWith ("mo_"))
        return partMorph;
    if (id.startsWith ("A_") || id.startsWith ("B_") || id.startsWith ("C_") || id.startsWith ("D_"))
        return partPaths;
    // An id such as master belongs to no part, so a change to it must be explained by levelling.
    return 0;
}
} // namespace

TEST (Generate, EachPartChangesOnlyItsOwnParameters)
{
    OrbalinProcessor base;
    {
        juce::Random random (11);
        generate (base, Character::Bass, partEverything, random);
    }
    // Each part starts from this same state, so a change made by one part cannot leak into the
    // check of the next.
    const auto start = base.saveState();

    for (const int part : { partOperators, partPaths, partEffects, partRing, partMorph })
    {
        SCOPED_TRACE (partName (part));
        OrbalinProcessor p;
        p.loadState (start);
        const auto before = valuesOf (p);
        const auto layoutBefore = p.layout;

        juce::Random random (21);
        generate (p, Character::Bass, part, random);
        const auto after = valuesOf (p);
        // Taken after generating. The exception for the ring below turns an id's first letter into
        // a path number by its place in ABCD, so C_ becomes 2, and looks it up here.
        const auto outs = outputsOf (p.layout);

        int changedInPart = 0;
        for (const auto& [id, value] : before)
        {
            const float now = after.at (id);
            if (partOf (id) == part)
            {
                changedInPart += std::abs (now - value) > 1e-6f ? 1 : 0;
                continue;
            }
            // Levelling runs after the part and may move other parameters. Both layouts are asked,
            // since rebuilding the operators can change which ones it touches.
            if (touchedByLevel (id, p.layout) || touchedByLevel (id, layoutBefore))
                continue;
            // The ring may give a path without a carrier an amplitude envelope.
            if (part == partRing && partOf (id) == partPaths && ! contains (outs, juce::String ("ABCD").indexOf (id.substring (0, 1))))
                continue;
            EXPECT_NEAR (now, value, 1e-6f) << id;
        }
        // Effects and ring depend on chance and may come out as they were, so no change is
        // demanded of them.
        if (part == partOperators || part == partPaths || part == partMorph)
            EXPECT_GT (changedInPart, 0);

        EXPECT_EQ (p.layout.name, layoutBefore.name);
        EXPECT_EQ (p.layout.colour, layoutBefore.colour);
        // The paths in use must stay the same even when the operators are rebuilt; the graph
        // between them must then differ.
        EXPECT_EQ (outputsOf (p.layout), outputsOf (layoutBefore));
        if (part != partOperators)
            EXPECT_TRUE (sameGraph (p.layout, layoutBefore));
        else
            EXPECT_FALSE (sameGraph (p.layout, layoutBefore));
        if (part != partMorph)
            EXPECT_TRUE (samePoints (p.layout, layoutBefore));
    }
}

TEST (Generate, OperatorsAloneRebuildGroupsOnThePathsInUse)
{
    // A patch whose carriers feed B and D gets two groups, in columns 1 and 5, on B and D.
    OrbalinProcessor p;
    p.resetAllParams();
    p.layout = Orb::Layout();
    Orb::Builder b (p);
    b.def (0, 0, 1.0f, 0.8f, 0.5f, 0.001f, 1.0f, 0.8f, 0.3f);
    b.inst (0, 0, 0, 1);
    b.inst (0, 7, 7, 3);
    // The layout was edited directly, so the processor has to be told before generate works on it.
    p.layoutChanged();

    // The second seed works on the result of the first, so the paths must survive two rebuilds in
    // a row.
    for (const int seed : { 1, 2 })
    {
        juce::Random random (seed);
        generate (p, Character::Keys, partOperators, random);
        EXPECT_EQ (outputsOf (p.layout), (std::vector<int> { 1, 3 }));
        for (const auto& in : p.layout.inst)
            if (in.used && in.out >= 0)
            {
                // Path 1 is the first of two groups, with columns 1 and 2; path 3 is the second,
                // with columns 5 and 6.
                EXPECT_TRUE (in.out == 1 ? (in.col == 1 || in.col == 2) : (in.col == 5 || in.col == 6));
                EXPECT_TRUE (in.row == 5 || in.row == 6);
            }
        EXPECT_EQ (p.layout.name, "Init");
    }
}

TEST (Generate, PartsOnAPatchThatFeedsNoPath)
{
    // A lone modulator feeds nothing: every audition is silent (so the sound need not be
    // rendered), all eight attempts fail and the eighth stays; levelling leaves master at 0.8.
    const auto prepare = [] (OrbalinProcessor& p) {
        p.resetAllParams();
        p.layout = Orb::Layout();
        Orb::Builder (p).inst (0, 2, 2, -1);
        // Gives the effects test something to clear, on a path that no carrier feeds.
        Orb::Builder (p).fx (1, 2, Orb::Chorus, 0.5f, 0.5f, 0.5f, 0.5f, -1);
        p.setParam (ParamId::ring ("on"), 0.0f); // else its destination D would count as a corner
        // Differs from the 0.8 that levelling falls back to, so the tests can see that levelling
        // ran.
        p.setParam ("master", 0.4f);
        p.layoutChanged();
    };

    {
        OrbalinProcessor p;
        prepare (p);
        const auto before = valuesOf (p);
        juce::Random random (1);
        generate (p, Character::Keys, partPaths, random, fixedEar (0.0f));
        auto after = valuesOf (p);
        EXPECT_NEAR (after["master"], 0.8f, 1e-6f);
        // Levelling is expected to move the master, so it is put back first; the maps can then be
        // compared exactly, showing that nothing else moved.
        after["master"] = before.at ("master");
        EXPECT_EQ (after, before);
    }
    {
        OrbalinProcessor p;
        prepare (p);
        juce::Random random (1);
        generate (p, Character::Keys, partEffects, random, fixedEar (0.0f));
        for (int path = 0; path < 4; ++path)
            for (int s = 0; s < 4; ++s)
                EXPECT_EQ (rounded (p, ParamId::fx (path, s, "type")), Orb::None);
    }
    {
        OrbalinProcessor p;
        prepare (p);
        juce::Random random (1);
        generate (p, Character::Keys, partRing, random, fixedEar (0.0f));
        EXPECT_EQ (plain (p, ParamId::ring ("on")), 0.0f);
    }
    {
        OrbalinProcessor p;
        prepare (p);
        juce::Random random (1);
        generate (p, Character::Keys, partMorph, random, fixedEar (0.0f));
        const float x = plain (p, ParamId::morph ("x")), y = plain (p, ParamId::morph ("y"));
        // No path counts as a corner here, and the start must then lie between 0.04 and 0.2 on
        // both axes.
        EXPECT_TRUE (x >= 0.04f - 1e-4f && x <= 0.2f + 1e-4f) << x;
        EXPECT_TRUE (y >= 0.04f - 1e-4f && y <= 0.2f + 1e-4f) << y;
        EXPECT_EQ (plain (p, ParamId::morph ("pon")), 0.0f);
        ASSERT_EQ (p.layout.points.size(), 2u);
        // The first point begins at the morph position itself, and the second has its x in the
        // middle.
        EXPECT_FLOAT_EQ (p.layout.points[0].x, x);
        EXPECT_FLOAT_EQ (p.layout.points[1].x, 0.5f);
        EXPECT_NEAR (plain (p, "master"), 0.8f, 1e-6f);
    }
}

TEST (Generate, ALastAttemptThatIsNotFiniteLeavesThePatchAsItWas)
{
    OrbalinProcessor p;
    {
        juce::Random random (6);
        generate (p, Character::Bass, partEverything, random);
    }
    // A value set by hand, so that a restore to anything but the state just before the call would
    // show.
    p.setParam ("master", 0.5f);
    const auto before = valuesOf (p);
    const auto layoutBefore = p.layout;

    for (const int part : { partMorph, partEverything })
    {
        SCOPED_TRACE (partName (part));
        Ear ear (p);
        // Spoils the auditions with a result that is not finite, so no attempt can be accepted.
        ear.spoil = notFinite;
        juce::Random random (5);
        generate (p, Character::Bass, part, random, ear.listen());

        EXPECT_EQ (ear.heard.size(), 8u); // eight attempts, no levelling
        const auto after = valuesOf (p);
        for (const auto& [id, value] : before)
            EXPECT_NEAR (after.at (id), value, 1e-6f) << id;
        EXPECT_TRUE (samePoints (p.layout, layoutBefore));
        EXPECT_TRUE (sameGraph (p.layout, layoutBefore));
        EXPECT_EQ (p.layout.name, layoutBefore.name);
    }
}

TEST (Generate, EachFailedTestCostsOneMoreAttempt)
{
    // One way to spoil the first audition, and the number of attempts expected from it.
    struct Case
    {
        const char* what;
        std::function<void (AuditionResult&)> spoil;
        size_t attempts;
    };
    const float limit = profileOf (Character::Bass).maxBrightness;
    // The limits are strict: rms must lie above 0.02, dc below 0.02 and brightness below the
    // profile's maximum, so a value exactly on a limit fails.
    const std::vector<Case> cases {
        { "nothing spoilt", [] (AuditionResult&) {}, 1 },
        { "not finite", [] (AuditionResult& r) { r.ok = false; }, 2 },
        { "rms of exactly 0.02", [] (AuditionResult& r) { r.rms = 0.02f; }, 2 },
        { "dc of exactly 0.02", [] (AuditionResult& r) { r.dc = 0.02f; }, 2 },
        { "brightness at the limit", [limit] (AuditionResult& r) { r.brightnessHz = limit; }, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrbalinProcessor p;
        Ear ear (p);
        // Calls count from 0, so just the first attempt is spoilt and the second is judged as it
        // sounds.
        ear.spoil = [&c] (int call, AuditionResult& r) {
            if (call == 0)
                c.spoil (r);
        };
        juce::Random random (14);
        generate (p, Character::Bass, partEverything, random, ear.listen());

        // The attempts, then levelling's two further passes (its first reuses the last attempt).
        ASSERT_EQ (ear.heard.size(), c.attempts + 2);
        // This is the attempt that ended the search: index 0 when nothing was spoilt, otherwise 1.
        // The asserted size keeps the index in range.
        EXPECT_TRUE (accepted (ear.heard[c.attempts - 1], limit));
    }
}

TEST (Generate, WhenEveryAttemptFailsTheEighthStays)
{
    OrbalinProcessor p;
    const auto before = p.saveState().toXmlString();
    Ear ear (p);
    // Calls 0 to 7 are the eight attempts, each made far too bright. Later calls belong to
    // levelling and pass through unchanged.
    ear.spoil = [] (int call, AuditionResult& r) {
        if (call < 8)
            r.brightnessHz = 1.0e6f;
    };
    juce::Random random (15);
    generate (p, Character::Bass, partEverything, random, ear.listen());

    // Eight attempts plus two levelling passes, the first pass having reused the eighth audition.
    // A result that fails but is finite is kept, unlike one that is not finite.
    EXPECT_EQ (ear.heard.size(), 10u);
    EXPECT_NE (p.saveState().toXmlString(), before);
    EXPECT_NE (p.layout.name, "Init");
}

TEST (Generate, WhenEveryAttemptFailsFinitelyTheEighthStays)
{
    // Silent throughout: nothing is restored, and levelling leaves master at 0.8.
    OrbalinProcessor p;
    silentPatch (p);
    p.setParam ("master", 0.3f);
    const auto layoutBefore = p.layout;

    juce::Random random (2);
    // No ear is passed, so the silence comes from auditioning the patch itself.
    generate (p, Character::Bell, partMorph, random);

    EXPECT_NEAR (plain (p, "master"), 0.8f, 1e-6f);
    EXPECT_FALSE (samePoints (p.layout, layoutBefore));
}
