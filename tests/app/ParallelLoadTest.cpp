#include "Librarian.h"
#include "support/OddFiles.h"

using TestSupport::voice;

namespace
{
/** Everything a load leaves in an entry, as one line. */
juce::String describe (const Entry& e)
{
    const auto packed = DX::pack (e.voice);
    const auto& r = e.report;
    return e.bank + " " + juce::String (e.number) + " #" + juce::String (e.serial) + " '" + e.voice.name + "' "
         + juce::String::toHexString (packed.data(), (int) packed.size(), 0) + " copy of '" + e.copyOf + "' ticked "
         + juce::String ((int) e.ticked) + " report " + juce::String (r.fixedOps) + " " + juce::String (r.offRatios) + " "
         + juce::String (r.worstCents, 6) + " " + juce::String ((int) r.pitchEnvLeftOut)
         + juce::String ((int) r.transposeLeftOut) + juce::String ((int) r.keyScalingAtMiddleC) + " severity "
         + juce::String (e.severity()) + " " + e.tags();
}

/** A collection with what a large one holds: banks and single voices in nested folders, sounds
    that repeat across files under other names, files that fail, a pipe, and banks of odd sizes. */
class ParallelLoad : public ::testing::Test
{
protected:
    TestSupport::TempFolder files;
    juce::Array<juce::File> drop;

    void SetUp() override
    {
        juce::Random random (19);
        std::vector<DX::Voice> sounds;
        for (int f = 0; f < 120; ++f)
        {
            const int count = f % 7 == 3 ? 1 : f % 11 == 5 ? 5 : 32;
            std::vector<DX::Voice> voices;
            for (int k = 0; k < count; ++k)
            {
                if (sounds.empty() || random.nextInt (3) == 0)
                {
                    auto v = voice ("V" + juce::String (f) + "-" + juce::String (k), (int) sounds.size());
                    v.ops[1].coarse = random.nextInt (32);
                    v.ops[1].fine = random.nextInt (100);
                    v.ops[1].outputLevel = 90;
                    v.transpose = random.nextInt (49);
                    sounds.push_back (v);
                    voices.push_back (v);
                }
                else
                {
                    auto v = sounds[(size_t) random.nextInt ((int) sounds.size())];
                    if (random.nextBool())
                        v.name = "AGAIN " + juce::String (f);
                    voices.push_back (v);
                }
            }
            TestSupport::writeVoices (files / ("set " + juce::String (f % 4) + "/deeper " + juce::String (f % 3)
                                               + "/bank " + juce::String (f) + ".syx"),
                                      voices);
        }
        (files / "set 1/garbage.syx").replaceWithText ("not a dump");
        (files / "set 2/empty.SYX").create();
        ASSERT_TRUE (TestSupport::makePipe (files / "set 3/pipe.syx"));

        // A drop of two folders, a file the first one already holds, a file that fails, and the
        // first folder once more.
        drop.add (files / "set 0");
        drop.add (files / "set 1");
        drop.add (files / "set 1/deeper 0/bank 9.syx");
        drop.add (files / "set 1/garbage.syx");
        drop.add (files / "set 0");
    }

    /** The entries and the log of a librarian that loads the drop and then the rest, reading
        on the given number of threads. */
    std::pair<juce::StringArray, juce::String> load (int threads)
    {
        Main main (false);
        main.loadThreads = threads;
        main.load (drop);
        main.load ({ files / "set 2", files / "set 3", files / "set 1/garbage.syx", files / "set 3/pipe.syx" });

        juce::StringArray list;
        for (const auto& e : main.entries)
            list.add (describe (e));
        list.addArray (main.loadedFiles);
        return { list, main.logView.getText() };
    }
};

TEST_F (ParallelLoad, EveryCoreGivesTheEntriesOrderLogAndCopyMarksOfOne)
{
    const auto one = load (1);
    ASSERT_GT (one.first.size(), 2000);
    ASSERT_TRUE (one.first.joinIntoString ("\n").contains ("copy of 'V"));
    ASSERT_TRUE (one.second.contains ("garbage.syx: No DX7 voices found"));
    ASSERT_TRUE (one.second.contains ("pipe.syx: not a regular file"));

    for (int threads : { 0, 3, 16 })
    {
        SCOPED_TRACE (threads);
        const auto many = load (threads);
        ASSERT_EQ (many.first.size(), one.first.size());
        for (int i = 0; i < one.first.size(); ++i)
            ASSERT_EQ (many.first[i], one.first[i]) << "entry or loaded file " << i;
        EXPECT_EQ (many.second, one.second);
    }
}
} // namespace
