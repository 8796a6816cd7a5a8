/*
 * Exercises how a processor's patch, bank and host state leave it and come back: as trees, as
 * files, and as the binary block a host stores. A typical round trip edits one processor, passes
 * its state to a second, and compares normalised parameters and the layout's XML. The refusal
 * tests take a snapshot or rely on known start values such as the Init layout and the Factory
 * bank, feed in bad input, and check that these still hold. The files a test writes lie in a
 * temporary folder owned by the fixture, so tests share none of them.
 */
#include <gtest/gtest.h>

#include "ProcessorHelpers.h"
#include "support/CapturedStderr.h"
#include "support/OddFiles.h"

#include <functional>

using namespace ProcessorTest;
using Orb::ParamId;

namespace
{
// GoogleTest builds a new fixture object for every TEST_F, so each test starts with an empty
// folder and may reuse file names such as empty.orbalin.
struct Formats : ::testing::Test
{
    // The folder member is declared last, but members are initialised before this body runs, so
    // its path is ready here.
    Formats() { folder.createDirectory(); }
    // A failed ASSERT only returns from the test body, so the folder is removed after failures
    // too. The delete is recursive because some tests make folders inside it.
    ~Formats() override { folder.deleteRecursively(); }

    // Only builds a path and creates nothing, which is why tests can also use it to name files
    // that must be missing.
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    /** Two processors' parameters, equal but for the rounding of their normalised values. */
    static void expectSameValues (OrbalinProcessor& a, OrbalinProcessor& b)
    {
        const auto va = normalisedValues (a), vb = normalisedValues (b);
        // The loop indexes both vectors by the first one's size, so the sizes must match. A
        // failure here returns from this helper only; the calling test goes on.
        ASSERT_EQ (va.size(), vb.size());
        for (size_t i = 0; i < va.size(); ++i)
            EXPECT_NEAR (va[i], vb[i], 1e-6f) << a.getParameters()[(int) i]->getName (64);
    }

    static juce::String layoutXml (const OrbalinProcessor& p)
    {
        // Comparing text lets one check cover whatever toTree writes, and a failure prints both
        // layouts.
        return p.layout.toTree().toXmlString();
    }

    /** A patch with a little of everything edited away from its factory form. */
    static void edit (OrbalinProcessor& p, const juce::String& name)
    {
        // The factory patch goes in first, so the changes below land on top of it.
        Orb::Factory::apply (11, p);
        p.setParam ("A_cut", 1234.0f);
        p.setParam ("op3_wave", 40.0f);
        p.setParam ("ln2", 0.66f);
        p.layout.name = name;
        p.layout.colour[1] = juce::Colour (0xff102030);
        // The name and colour were written straight into the layout, so the processor is told
        // once, after the last of these writes.
        p.layoutChanged();
    }

    // The random 64-bit suffix keeps test processes that run at the same time out of each other's
    // folders.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orbalin-formats-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

// Returns void because ASSERT macros need that. A failed write is reported, but the calling test
// carries on.
void writeText (const juce::File& f, const juce::String& text)
{
    ASSERT_TRUE (f.replaceWithText (text));
}

/** The host-state block of an XML text, laid out as the framework stores one. */
juce::MemoryBlock hostState (const juce::String& xml)
{
    juce::MemoryBlock block;
    {
        // The stream grows the block ahead of what it has written and trims it when destroyed, so
        // the inner scope has to end before the block is returned. False makes it start from the
        // beginning instead of appending.
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        // The length leaves out the closing zero byte. For a text of 4 bytes the block holds 4 + 4
        // + 4 + 1 = 13 bytes, with 4 stored here.
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
    }
    return block;
}

// Takes raw text, where copyXmlToBinary needs an element that is already built, so a test can hand
// over documents that a parser would refuse.
void setHostState (OrbalinProcessor& p, const juce::String& xml)
{
    const auto block = hostState (xml);
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST_F (Formats, APatchTreeCarriesParametersAndLayout)
{
    OrbalinProcessor a, b;
    edit (a, "Edited");
    const auto tree = a.saveState();

    EXPECT_TRUE (tree.hasType ("Orbalin"));
    EXPECT_EQ ((int) tree["version"], 1);
    // Checks by position, so the order of the two children is part of what is tested, unlike the
    // lookups by name elsewhere.
    EXPECT_EQ (tree.getChild (0).getType().toString(), "Params");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "Layout");
    EXPECT_EQ (tree.getChild (0).getNumChildren(), 613);

    b.loadState (tree);
    expectSameValues (b, a);
    EXPECT_EQ (layoutXml (b), layoutXml (a));
    EXPECT_EQ (b.layout.name, "Edited");
    // Equal layout text would not show that the routing was rebuilt from it, so one slot of the
    // routing is checked too.
    EXPECT_TRUE (b.acquireRouting()->slots[4].used);
}

TEST_F (Formats, MissingChildrenKeepParametersOrGiveTheDefaultLayout)
{
    OrbalinProcessor p;
    edit (p, "Kept");
    auto tree = p.saveState();

    OrbalinProcessor q;
    // A ValueTree is a handle to shared data. Removing a child without a deep copy would also take
    // it out of the tree that the second half needs.
    auto noParams = tree.createCopy();
    noParams.removeChild (noParams.getChildWithName ("Params"), nullptr);
    // 777 differs from the 1234 of the edited patch, so finding it again after the load proves
    // that the parameter was left alone.
    q.setParam ("A_cut", 777.0f);
    q.loadState (noParams);
    EXPECT_NEAR (q.getParam ("A_cut"), 777.0f, 0.1f);
    EXPECT_EQ (q.layout.name, "Kept");

    auto noLayout = tree.createCopy();
    noLayout.removeChild (noLayout.getChildWithName ("Layout"), nullptr);
    q.loadState (noLayout);
    EXPECT_EQ (q.layout.name, "Init");
    EXPECT_EQ (q.layout.usedInsts(), 0);
    // This tree does have its parameters, so 777 gives way to 1234 while the layout falls back to
    // its default.
    EXPECT_NEAR (q.getParam ("A_cut"), 1234.0f, 0.1f);

    // A tree of another type changes nothing.
    q.loadState (juce::ValueTree ("OrbalinBank"));
    EXPECT_EQ (q.layout.name, "Init");
}

TEST_F (Formats, NonFiniteValuesLeaveDefaultsAndOthersAreClamped)
{
    OrbalinProcessor p;
    auto tree = p.saveState();
    // This handle shares its node with the tree, so the changes made through it below end up in
    // the file.
    auto params = tree.getChildWithName ("Params");

    auto set = [&] (const juce::String& id, const juce::var& value)
    {
        auto child = params.getChildWithProperty ("id", id);
        // Returns from the lambda only. It catches a mistyped id, which would otherwise leave the
        // case untested.
        ASSERT_TRUE (child.isValid()) << id;
        child.setProperty ("value", value, nullptr);
    };

    set ("A_cut", "nan");
    set ("master", "inf");
    set ("A_res", "-inf");
    set ("op1_level", 55.0);
    set ("A_pan", -9.0);
    set ("op1_wave", 400);   // a choice index far past its last entry
    set ("op2_ratio", -3);
    set ("rm_on", 7);
    set ("in1_detune", 12.6);

    // Elements of other types that name a parameter carry its value as well.
    for (const auto& [type, id] : { std::pair ("Knob", "B_cut"), std::pair ("PARAM2", "C_res") })
    {
        juce::ValueTree other (type);
        other.setProperty ("id", id, nullptr);
        other.setProperty ("value", "nan", nullptr);
        // The regular entries for these ids stay in place, so B_cut and C_res each appear twice,
        // the later time with a value that is not finite.
        params.appendChild (other, nullptr);
    }

    // Through a patch file, as text.
    const auto f = file ("odd.orbalin");
    // In XML each property becomes text, so the loader has to parse words such as nan and inf as
    // well as plain numbers.
    ASSERT_TRUE (tree.createXml()->writeTo (f));

    // Moves both parameters off their defaults first. The 3000 and 0.8 expected below then show
    // that the load reset them and did not just skip the bad entries.
    p.setParam ("A_cut", 500.0f);
    p.setParam ("master", 0.2f);
    ASSERT_TRUE (p.loadPatchFile (f));

    EXPECT_NEAR (p.getParam ("A_cut"), 3000.0f, 0.5f);
    EXPECT_NEAR (p.getParam ("master"), 0.8f, 1e-6f);
    EXPECT_NEAR (p.getParam ("A_res"), 0.2f, 1e-6f);
    // Finite values outside the range go to the nearest end: 55 becomes 1, -9 becomes -1, choice
    // 400 becomes the last index 56, -3 becomes 0 and the switch value 7 becomes 1.
    EXPECT_EQ (p.getParam ("op1_level"), 1.0f);
    EXPECT_EQ (p.getParam ("A_pan"), -1.0f);
    EXPECT_EQ (p.getParam ("op1_wave"), 56.0f);
    EXPECT_EQ (p.getParam ("op2_ratio"), 0.0f);
    EXPECT_EQ (p.getParam ("rm_on"), 1.0f);
    // 12.6 is inside the range but between steps, so it is rounded to 13.
    EXPECT_EQ (p.getParam ("in1_detune"), 13.0f);
    EXPECT_NEAR (p.getParam ("B_cut"), 3000.0f, 0.5f);
    EXPECT_NEAR (p.getParam ("C_res"), 0.2f, 1e-6f);

    for (auto* param : p.getParameters())
        EXPECT_TRUE (std::isfinite (param->getValue()));
    // and the state a host saves holds only finite values.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    const auto state = juce::ValueTree::fromXml (*juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize()));
    for (const auto& child : state.getChildWithName ("Params"))
        EXPECT_TRUE (std::isfinite ((double) child["value"])) << child.toXmlString();

    p.prepareToPlay (48000.0, 256);
    auto out = render (p, 256, single (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    // ASSERT stops at the first bad sample; once a NaN enters a signal path it tends to spread,
    // and the rest would only repeat the failure.
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

TEST_F (Formats, PatchFilesRoundTripAndTakeTheFileNameWhenUnnamed)
{
    OrbalinProcessor a, b;
    edit (a, "Round Trip");
    const auto f = file ("one.orbalin");
    ASSERT_TRUE (a.savePatchFile (f));
    EXPECT_TRUE (f.loadFileAsString().startsWith ("<?xml"));

    ASSERT_TRUE (b.loadPatchFile (f));
    expectSameValues (b, a);
    EXPECT_EQ (layoutXml (b), layoutXml (a));
    // A patch file replaces the current patch only: the program number and the size of the bank
    // stay as they were.
    EXPECT_EQ (b.getCurrentProgram(), 0);
    EXPECT_EQ (b.bankSize(), 15);

    a.layout.name = "";
    const auto unnamed = file ("Nameless Wonder.orbalin");
    ASSERT_TRUE (a.savePatchFile (unnamed));
    ASSERT_TRUE (b.loadPatchFile (unnamed));
    // With an empty name in the file, the file's name without its extension is used.
    EXPECT_EQ (b.layout.name, "Nameless Wonder");
}

TEST_F (Formats, PatchFilesFromOtherXmlWritersLoad)
{
    struct Case
    {
        const char* what;
        const char* xml;
        const char* name;
    };
    // The apostrophe comes as a named entity, as decimal reference 39 and as hexadecimal reference
    // 27; all must give the same character. The last case also leaves out the XML declaration.
    const Case cases[] = {
        { "an apostrophe as a named entity",
          "<?xml version=\"1.0\"?><Orbalin version=\"1\"><Layout name=\"Rock&apos;n&apos;Roll\"/></Orbalin>",
          "Rock'n'Roll" },
        { "an apostrophe as character references",
          "<?xml version=\"1.0\"?><Orbalin version=\"1\"><Layout name=\"Rock&#39;n&#x27;Roll\"/></Orbalin>",
          "Rock'n'Roll" },
        { "single quotes, no declaration, line ends of two bytes",
          "<Orbalin version='1'>\r\n  <Layout name='Rock&apos;n\"Roll' />\r\n</Orbalin>\r\n", "Rock'n\"Roll" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrbalinProcessor p;
        writeText (file ("other.orbalin"), c.xml);
        EXPECT_TRUE (p.loadPatchFile (file ("other.orbalin")));
        EXPECT_EQ (p.layout.name, juce::String (c.name));
    }
}

TEST_F (Formats, BadPatchFilesFailAndChangeNothing)
{
    OrbalinProcessor p;
    edit (p, "Current");
    const auto before = normalisedValues (p);
    const auto layoutBefore = layoutXml (p);

    writeText (file ("garbage.orbalin"), "this is not < xml at all \x01\x02");
    // Well-formed XML with the wrong root element, so it must be turned down by its type and not
    // by the parser.
    writeText (file ("bank.orbalin"), "<?xml version=\"1.0\"?><OrbalinBank version=\"1\"/>");
    writeText (file ("empty.orbalin"), "");

    for (const auto& name : { "missing.orbalin", "garbage.orbalin", "bank.orbalin", "empty.orbalin" })
    {
        EXPECT_FALSE (p.loadPatchFile (file (name))) << name;
        // Compares exactly, without the tolerance of expectSameValues: a refused load must not
        // even write the same values back with new rounding.
        EXPECT_EQ (normalisedValues (p), before) << name;
        EXPECT_EQ (layoutXml (p), layoutBefore) << name;
    }
    // A path that exists but is a folder must fail as well.
    EXPECT_FALSE (p.loadPatchFile (folder));
}

TEST_F (Formats, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    OrbalinProcessor p;
    const auto f = file ("keep.orbalin");
    ASSERT_TRUE (p.savePatchFile (f));
    const auto good = f.loadFileAsString();

    EXPECT_FALSE (p.savePatchFile (folder.getChildFile ("no/such/folder/x.orbalin")));
    EXPECT_FALSE (p.saveBankFile (folder.getChildFile ("no/such/folder/x.orbbank")));
    // A failed save must not take over the target's name or path as the current bank.
    EXPECT_EQ (p.getBankName(), "Factory");
    EXPECT_EQ (p.getBankFile(), juce::File());

    // A target that cannot be replaced (a folder of that name) keeps what was there.
    const auto blocked = file ("blocked.orbalin");
    ASSERT_TRUE (blocked.createDirectory());
    // The file inside makes the folder non-empty and serves as the witness that the save did not
    // clear it away.
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("x"));
    EXPECT_FALSE (p.savePatchFile (blocked));
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (f.loadFileAsString(), good);
}

TEST_F (Formats, SavesThroughALinkReplaceTheFileItPointsToAndKeepTheLink)
{
    OrbalinProcessor a, b;
    edit (a, "Through A Link");
    const auto realPatch = file ("real/patch.orbalin"), realBank = file ("real/bank.orbbank");
    ASSERT_TRUE (realPatch.getParentDirectory().createDirectory());
    // The old text is no valid patch, so the load from the real file further down succeeds only if
    // the save wrote through the link.
    ASSERT_TRUE (realPatch.replaceWithText ("old"));
    ASSERT_TRUE (realBank.replaceWithText ("old"));
    const auto patchLink = file ("patch.orbalin"), bankLink = file ("Linked.orbbank");
    // One link holds a relative target, which counts from the link's own folder, and the other an
    // absolute one; both forms must be followed.
    ASSERT_TRUE (juce::File::createSymbolicLink (patchLink, "real/patch.orbalin", false));
    ASSERT_TRUE (juce::File::createSymbolicLink (bankLink, realBank.getFullPathName(), false));

    ASSERT_TRUE (a.savePatchFile (patchLink));
    ASSERT_TRUE (a.saveBankFile (bankLink));
    // The bank goes by the path the caller gave: the name is Linked, from the link, and not bank,
    // from the file behind it.
    EXPECT_EQ (a.getBankFile(), bankLink);
    EXPECT_EQ (a.getBankName(), "Linked");

    // An unchanged target text shows that the link itself was not replaced by an ordinary file.
    EXPECT_EQ (patchLink.getNativeLinkedTarget(), "real/patch.orbalin");
    EXPECT_EQ (bankLink.getNativeLinkedTarget(), realBank.getFullPathName());
    ASSERT_TRUE (b.loadPatchFile (realPatch));
    EXPECT_EQ (b.layout.name, "Through A Link");
    ASSERT_TRUE (b.loadBankFile (realBank));
    EXPECT_EQ (b.bankSize(), a.bankSize());
}

// Unlike the filled folder in AFailedWriteLeavesTheOldFileAndSaysSo, an empty one can be removed
// by a plain delete, so a save that clears its target first would destroy it.
TEST_F (Formats, AnEmptyFolderIsNeverReplacedBySave)
{
    OrbalinProcessor p;
    const auto patchFolder = file ("empty.orbalin"), bankFolder = file ("empty.orbbank");
    ASSERT_TRUE (patchFolder.createDirectory());
    ASSERT_TRUE (bankFolder.createDirectory());

    EXPECT_FALSE (p.savePatchFile (patchFolder));
    EXPECT_FALSE (p.saveBankFile (bankFolder));
    EXPECT_TRUE (patchFolder.isDirectory());
    EXPECT_TRUE (bankFolder.isDirectory());
    EXPECT_EQ (p.getBankName(), "Factory");
    EXPECT_EQ (p.getBankFile(), juce::File());
}

TEST_F (Formats, BankFilesRoundTripWithTheirName)
{
    OrbalinProcessor a, b;
    a.selectPatch (3);
    // Left unstored on purpose: saveBankFile has to put the edit into the bank before it writes.
    a.setParam ("A_cut", 321.0f);
    const auto f = file ("My Bank.orbbank");
    ASSERT_TRUE (a.saveBankFile (f));
    EXPECT_EQ (a.getBankName(), "My Bank");
    EXPECT_EQ (a.getBankFile(), f);
    EXPECT_NEAR (a.getParam ("A_cut"), 321.0f, 0.1f);

    juce::String name;
    // The static reader returns the patches without changing a processor, so the file can be
    // checked apart from loadBankFile.
    const auto patches = OrbalinProcessor::readBank (f, name);
    EXPECT_EQ (name, "My Bank");
    ASSERT_EQ ((int) patches.size(), 15);

    ASSERT_TRUE (b.loadBankFile (f));
    EXPECT_EQ (b.getBankName(), "My Bank");
    EXPECT_EQ (b.getBankFile(), f);
    // The first processor was on patch 3 when it saved, yet the load ends on patch 0, so the file
    // does not pass on the selection.
    EXPECT_EQ (b.getCurrentProgram(), 0);
    EXPECT_EQ (b.layout.name, "Init");
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ (b.patchName (i), Orb::Factory::name (i));

    b.selectPatch (3);
    EXPECT_NEAR (b.getParam ("A_cut"), 321.0f, 0.1f); // the edit was stored before saving
}

TEST_F (Formats, ReadBankTakesOnlyPatchTreesAndFallsBackToTheFileName)
{
    OrbalinProcessor p;
    juce::ValueTree bank ("OrbalinBank");
    bank.setProperty ("version", 1, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        Orb::Factory::apply (i + 1, p);
        bank.appendChild (p.saveState(), nullptr);
    }
    // Placed at index 1, between two patches, so the reader has to skip it and go on instead of
    // stopping there.
    bank.addChild (juce::ValueTree ("Something"), 1, nullptr);
    const auto f = file ("Fallback.orbbank");
    ASSERT_TRUE (bank.createXml()->writeTo (f));

    juce::String name = "untouched";
    const auto patches = OrbalinProcessor::readBank (f, name);
    ASSERT_EQ ((int) patches.size(), 3);
    EXPECT_EQ (name, "Fallback");
    // The patches were made from factory entries 1, 2 and 3, so index 2 must hold entry 3 even
    // though a foreign child stood before it.
    EXPECT_EQ (patches[2].getChildWithName ("Layout")["name"].toString(), "Filter Bass");

    name = "untouched";
    EXPECT_TRUE (OrbalinProcessor::readBank (file ("none.orbbank"), name).empty());
    // The output argument is written only on success; callers can rely on it keeping its value
    // when the result is empty.
    EXPECT_EQ (name, "untouched");
}

TEST_F (Formats, BadBankFilesFailAndKeepTheBank)
{
    OrbalinProcessor p;
    p.selectPatch (2);
    const auto before = normalisedValues (p);

    writeText (file ("garbage.orbbank"), "\x7f\x45\x4c\x46 binary junk");
    // A valid patch under a bank's extension: the root element decides, not the file name.
    writeText (file ("patch.orbbank"), OrbalinProcessor().saveState().toXmlString());
    // The right root and a name, but no patch inside. Such a file is refused, so a load cannot
    // leave a bank without a current program.
    writeText (file ("empty.orbbank"), "<?xml version=\"1.0\"?><OrbalinBank version=\"1\" name=\"Nothing\"><Other/></OrbalinBank>");

    for (const auto& name : { "missing.orbbank", "garbage.orbbank", "patch.orbbank", "empty.orbbank" })
    {
        EXPECT_FALSE (p.loadBankFile (file (name))) << name;
        EXPECT_EQ (p.getBankName(), "Factory");
        EXPECT_EQ (p.bankSize(), 15);
        // The selection stays on 2, where a load that had gone through would have moved it to 0.
        EXPECT_EQ (p.getCurrentProgram(), 2);
        EXPECT_EQ (normalisedValues (p), before);
    }
}

TEST_F (Formats, BytesThatAreNotTextAreRefusedBeforeTheyBecomeText)
{
    // The byte 0xff cannot occur in UTF-8, so this data has no reading as text in that encoding.
    const juce::uint8 junk[] = { 0xff, 0xfe, 0xc3, 0x28 };
    const auto patch = file ("junk.orbalin"), bank = file ("junk.orbbank");
    ASSERT_TRUE (patch.replaceWithData (junk, sizeof (junk)));
    ASSERT_TRUE (bank.replaceWithData (junk, sizeof (junk)));

    OrbalinProcessor p;
    p.selectPatch (2);
    // Debug builds of JUCE print failed assertions to stderr, so the capture has to start before
    // the first load.
    TestSupport::CapturedStderr errors;
    EXPECT_FALSE (p.loadPatchFile (patch));
    EXPECT_FALSE (p.loadBankFile (bank));
    auto tree = p.saveState();
    // The third way to the same bytes: a host state whose bank path points to the junk file.
    tree.setProperty ("bankFile", bank.getFullPathName(), nullptr);
    setHostState (p, tree.toXmlString());
    const auto printed = errors.text();

    EXPECT_FALSE (printed.contains ("Assertion")) << printed;
    EXPECT_EQ (p.getBankName(), "Factory");
}

TEST_F (Formats, PipesAndDevicesAreNeitherPatchNorBankFiles)
{
    const auto pipe = file ("pipe.orbbank");
    // The pipe has a bank's extension, so it passes a check of the name. Opening a pipe for
    // reading blocks until a writer comes, so a loader that just opened it would hang the test.
    ASSERT_TRUE (TestSupport::makePipe (pipe));
    const auto zero = file ("zero.orbalin");
    // Reading this device never reaches an end, so a loader that reads until the end of the file
    // would not return. The link gives it a patch's extension.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));

    OrbalinProcessor p;
    p.selectPatch (2);
    const auto before = normalisedValues (p);
    for (const auto& f : { pipe, zero })
    {
        EXPECT_FALSE (p.loadPatchFile (f)) << f.getFileName();
        EXPECT_FALSE (p.loadBankFile (f)) << f.getFileName();
        juce::String name = "untouched";
        EXPECT_TRUE (OrbalinProcessor::readBank (f, name).empty());
        EXPECT_EQ (name, "untouched");
    }
    EXPECT_EQ (p.getBankName(), "Factory");
    EXPECT_EQ (p.getCurrentProgram(), 2);
    EXPECT_EQ (normalisedValues (p), before);

    // A host state whose bank file is the pipe falls back to the factory bank and keeps its patch.
    OrbalinProcessor b;
    ASSERT_TRUE (p.saveBankFile (file ("Real.orbbank")));
    // Loads a real bank first; otherwise the name Factory below would prove nothing.
    ASSERT_TRUE (b.loadBankFile (file ("Real.orbbank")));
    auto tree = p.saveState();
    tree.getChildWithName ("Layout").setProperty ("name", "From State", nullptr);
    tree.setProperty ("bankFile", pipe.getFullPathName(), nullptr);
    setHostState (b, tree.toXmlString());
    EXPECT_EQ (b.getBankName(), "Factory");
    EXPECT_EQ (b.layout.name, "From State");
}

TEST_F (Formats, PatchAndBankFilesOverTheirLimitAreRefusedUnread)
{
    // Valid documents followed by a hole of 300 MB of zero bytes, where a parser would stop.
    constexpr juce::int64 size = 300 * 1024 * 1024;
    OrbalinProcessor a;
    a.layout.name = "Padded";
    const auto patch = file ("padded.orbalin"), bank = file ("Padded.orbbank");
    ASSERT_TRUE (a.saveBankFile (bank));
    // The argument is read from the file before the call starts, so the helper can overwrite that
    // same file.
    ASSERT_TRUE (TestSupport::makeSparse (bank, size, bank.loadFileAsString()));
    ASSERT_TRUE (TestSupport::makeSparse (patch, size, a.saveState().toXmlString()));

    OrbalinProcessor p;
    EXPECT_FALSE (p.loadPatchFile (patch));
    // The document at the front names its layout Padded, so Init shows that nothing of it was
    // taken.
    EXPECT_EQ (p.layout.name, "Init");
    EXPECT_FALSE (p.loadBankFile (bank));
    EXPECT_EQ (p.getBankName(), "Factory");
}

TEST_F (Formats, TheLargestBankTheProgramWritesReadsBack)
{
    // 512 patches (the largest bank size offered) of the longest form: every slot, link and
    // point used, values of many digits and a name made of escapes.
    OrbalinProcessor a;
    for (auto* param : a.getParameters())
        param->setValueNotifyingHost (0.123456789f);
    auto& l = a.layout;
    // Fills all 16 slots from the 8 definitions, each used twice. Slot 13, for example, gets 5, 5,
    // 1 and 1.
    for (int s = 0; s < 16; ++s)
        l.inst[(size_t) s] = { true, s % 8, s % 8, s / 8, s % 4 };
    // No link joins a slot to itself: that would need 6k + 3 to be a multiple of 16, and it is
    // odd. Links k and k + 16 name the same pair, such as 0 to 3 for k = 0 and k = 16.
    for (int k = 0; k < 32; ++k)
        l.link[(size_t) k] = { true, k % 16, (k * 7 + 3) % 16 };
    l.numDefs = 8;
    l.points.clear();
    for (int k = 0; k < 32; ++k)
        l.points.push_back ({ 0.0123456789f * (float) k, 0.987654321f, 0.111111111f });
    // Holds markup characters, both kinds of quote, a two-byte letter and control characters, so
    // writing it needs escapes and reading it must undo them.
    l.name = juce::String::fromUTF8 ("<&>'\"\xc3\xa9\x01\t]]>");
    a.layoutChanged();

    juce::ValueTree bank ("OrbalinBank");
    bank.setProperty ("version", 1, nullptr);
    bank.setProperty ("name", juce::String::repeatedString ("B", 60), nullptr);
    for (int i = 0; i < 512; ++i)
        bank.appendChild (a.saveState(), nullptr);
    const auto f = file ("Largest.orbbank");
    ASSERT_TRUE (bank.createXml()->writeTo (f));
    // Keeps the test meaningful: if patches became much shorter, the bank would no longer come
    // near a size limit. 15 MB over 512 patches is 30,720 bytes each.
    EXPECT_GT (f.getSize(), 15 * 1024 * 1024);

    OrbalinProcessor b;
    ASSERT_TRUE (b.loadBankFile (f));
    ASSERT_EQ (b.bankSize(), 512);
    // The last patch shows that nothing was cut off at the end, and its name that the escapes
    // survived both ways.
    EXPECT_EQ (b.patchName (511), l.name);
    EXPECT_EQ (layoutXml (b), layoutXml (a));
}

TEST_F (Formats, DeeplyNestedDocumentsAreRefusedBeforeTheyAreParsed)
{
    const auto repeat = [] (const char* text, int n) { return juce::String::repeatedString (text, n); };
    const auto nest = [&] (int n) { return repeat ("<x>", n) + repeat ("</x>", n); };
    // Far past the limit, and deep enough to threaten the stack of a parser that calls itself for
    // each level.
    const int thousands = 10000;

    struct Case
    {
        const char* what;
        // The room is passed in because the same body goes under a patch root and, one level
        // deeper, inside a bank.
        std::function<juce::String (int room)> body; // room: the levels left under the patch element
        bool readable;
        // Comes last so that cases without a document type can leave it out and get an empty
        // string.
        juce::String prolog;
    };
    const Case cases[] = {
        { "nested to the limit", [&] (int room) { return nest (room); }, true },
        { "one level deeper", [&] (int room) { return nest (room + 1); }, false },
        { "comments, instructions and character data hold no elements",
          [&] (int room) { return "<!-- <x><x> --><?note <x> ?><![CDATA[<x><x>]]>" + nest (room); }, true },
        { "thousands deep", [&] (int) { return nest (thousands); }, false },
        { "a quoted \"/>\" closes nothing",
          [&] (int) { return repeat ("<x a=\"/>\">", thousands) + repeat ("</x>", thousands); }, false },
        { "an unknown entity swallows the close tags", [&] (int) { return repeat ("<x>&z</x>;", thousands); }, false },
        { "a document type entity expands into the nesting", [&] (int) { return juce::String ("&deep;"); }, false,
          "<!DOCTYPE Orbalin [<!ENTITY deep \"" + nest (thousands) + "\">]>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + c.prolog;
        // The patch root and 63 levels make 64. In the bank below, two elements stand above the
        // body, so 62 levels reach the same total.
        const auto patchXml = head + "<Orbalin version=\"1\"><Layout name=\"Deep\"/>" + c.body (63) + "</Orbalin>";
        const auto bankXml = head + "<OrbalinBank version=\"1\" name=\"Deep Bank\"><Orbalin version=\"1\">"
                             + "<Layout name=\"Deep\"/>" + c.body (62) + "</Orbalin></OrbalinBank>";

        OrbalinProcessor p;
        writeText (file ("deep.orbalin"), patchXml);
        EXPECT_EQ (p.loadPatchFile (file ("deep.orbalin")), c.readable);
        // Checks both directions: the name arrives when the document is readable and stays away
        // when it is not.
        EXPECT_EQ (p.layout.name == "Deep", c.readable);

        OrbalinProcessor b;
        writeText (file ("deep.orbbank"), bankXml);
        EXPECT_EQ (b.loadBankFile (file ("deep.orbbank")), c.readable);
        EXPECT_EQ (b.getBankName() == "Deep Bank", c.readable);

        OrbalinProcessor h;
        // The host path gets the patch text with the same 63 levels, so its limit must match the
        // one for files.
        setHostState (h, patchXml);
        EXPECT_EQ (h.layout.name == "Deep", c.readable);
    }
}

TEST_F (Formats, BankOperationsMoveTheCurrentProgram)
{
    OrbalinProcessor p;

    p.selectPatch (14);
    // The new patch goes in right after the current one and becomes current: from 14, the last of
    // 15, to 15.
    p.addPatchToBank();
    EXPECT_EQ (p.bankSize(), 16);
    EXPECT_EQ (p.getCurrentProgram(), 15);
    EXPECT_EQ (p.patchName (15), "Init Morph");

    p.selectPatch (3);
    p.layout.name = "Copy";
    p.addPatchToBank();
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (p.patchName (3), "Copy"); // stored first
    // The copy took index 4, which pushed the patch that had been there to 5.
    EXPECT_EQ (p.patchName (5), "Vibrato Lead");

    ASSERT_TRUE (p.removePatchFromBank());
    EXPECT_EQ (p.bankSize(), 16);
    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (p.layout.name, "Vibrato Lead"); // the one that moved into its place

    // With nothing behind the last patch to move up, the selection steps back to 14 instead.
    p.selectPatch (15);
    ASSERT_TRUE (p.removePatchFromBank());
    EXPECT_EQ (p.getCurrentProgram(), 14);
    EXPECT_EQ (p.layout.name, "Init Morph");

    while (p.bankSize() > 1)
        ASSERT_TRUE (p.removePatchFromBank());
    // The last patch cannot be removed, so the bank keeps at least one program.
    EXPECT_FALSE (p.removePatchFromBank());
    EXPECT_EQ (p.getNumPrograms(), 1);
}

TEST_F (Formats, SelectingStoresEditsAndReselectingKeepsThem)
{
    OrbalinProcessor p;
    p.selectPatch (1);
    p.setParam ("A_cut", 444.0f);
    // Leaving patch 1 stores its 444 in the bank; coming back reads it from there.
    p.selectPatch (2);
    p.selectPatch (1);
    EXPECT_NEAR (p.getParam ("A_cut"), 444.0f, 0.1f);

    // The current patch is not reloaded from the bank: its unstored edits stay.
    p.setParam ("A_cut", 555.0f);
    p.layout.name = "Edited";
    p.selectPatch (1);
    EXPECT_NEAR (p.getParam ("A_cut"), 555.0f, 0.1f);
    EXPECT_EQ (p.layout.name, "Edited");

    // Indexes outside the bank, on either side, are ignored and not clamped.
    p.selectPatch (99);
    p.selectPatch (-1);
    EXPECT_EQ (p.getCurrentProgram(), 1);

    // The program override does not store.
    p.setParam ("A_cut", 666.0f);
    // Drops the 666. The 555 set earlier was not stored either, because patch 1 was only selected
    // again, so the bank still holds 444.
    p.setCurrentProgram (2);
    p.setCurrentProgram (1);
    EXPECT_NEAR (p.getParam ("A_cut"), 444.0f, 0.1f);
    // A host choosing the current program reloads it.
    p.setParam ("A_cut", 777.0f);
    p.setCurrentProgram (1);
    EXPECT_NEAR (p.getParam ("A_cut"), 444.0f, 0.1f);
    EXPECT_EQ (p.getProgramName (2), "Plucked Glass");
    // The bank has 15 patches, 0 to 14, so index 15 is just past the end and gives an empty name.
    EXPECT_EQ (p.getProgramName (15), "");
}

TEST_F (Formats, HostStateRoundTripsPatchBankFileAndProgram)
{
    OrbalinProcessor a;
    const auto f = file ("Host.orbbank");
    ASSERT_TRUE (a.saveBankFile (f));
    a.selectPatch (5);
    // Made after the bank was saved, so the file does not have it and the second processor can
    // only get it from the state itself.
    a.setParam ("A_cut", 999.0f);

    juce::MemoryBlock state;
    a.getStateInformation (state);

    OrbalinProcessor b;
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.getBankFile(), f);
    EXPECT_EQ (b.getBankName(), "Host");
    EXPECT_EQ (b.getCurrentProgram(), 5);
    expectSameValues (b, a);
    EXPECT_EQ (b.layout.name, "LFO Sweep");
}

TEST_F (Formats, HostStateWithTheFactoryBank)
{
    OrbalinProcessor a;
    a.selectPatch (2);
    juce::MemoryBlock state;
    a.getStateInformation (state);

    // Still on the factory bank: the bank stays as it is, edits and all.
    OrbalinProcessor b;
    b.selectPatch (7);
    b.layout.name = "Edited Seven";
    // Stores the name in the bank, because the state is about to replace the current patch.
    b.storeCurrentPatch();
    b.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (b.patchName (7), "Edited Seven");
    EXPECT_EQ (b.getCurrentProgram(), 2);
    EXPECT_EQ (b.layout.name, "Plucked Glass");

    // With a bank file loaded: back to the factory bank.
    OrbalinProcessor c;
    const auto f = file ("Other.orbbank");
    // Makes the bank 16 patches long, so the 15 expected below shows that the factory bank itself
    // came back and not just its name.
    c.addPatchToBank();
    ASSERT_TRUE (c.saveBankFile (f));
    ASSERT_TRUE (c.loadBankFile (f));
    c.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (c.getBankName(), "Factory");
    EXPECT_EQ (c.bankSize(), 15);
    EXPECT_EQ (c.getBankFile(), juce::File());
}

TEST_F (Formats, HostStateClampsTheProgramAndOpensOnlyBankFiles)
{
    OrbalinProcessor a;
    auto stateWith = [&] (const juce::var& program, const juce::String& bankFile)
    {
        auto tree = a.saveState();
        tree.setProperty ("bankFile", bankFile, nullptr);
        tree.setProperty ("program", program, nullptr);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);
        return block;
    };

    struct Case { juce::var program; int expected; };
    // Programs are clamped here: 40 becomes 14, the last of 15 patches, and -3 becomes 0. An empty
    // value counts as 0.
    for (const auto& c : { Case { 40, 14 }, Case { -3, 0 }, Case { juce::var(), 0 } })
    {
        OrbalinProcessor b;
        const auto block = stateWith (c.program, {});
        b.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (b.getCurrentProgram(), c.expected);
    }

    // A bank file named by a relative path, with another extension or missing counts as none.
    const auto bankFile = file ("Real.orbbank");
    ASSERT_TRUE (a.saveBankFile (bankFile));
    const auto notBank = file ("Real.xml");
    // The content is a valid bank, so only its extension can be the reason for turning it down.
    ASSERT_TRUE (bankFile.copyFileTo (notBank));

    for (const auto& path : { juce::String ("Real.orbbank"), notBank.getFullPathName(),
                              file ("Gone.orbbank").getFullPathName() })
    {
        OrbalinProcessor b;
        // Starts from a loaded bank so that the fall back to the factory one can be seen.
        ASSERT_TRUE (b.loadBankFile (bankFile));
        const auto block = stateWith (3, path);
        b.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (b.getBankName(), "Factory") << path;
        EXPECT_EQ (b.getBankFile(), juce::File()) << path;
    }

    OrbalinProcessor b;
    // The counterpart to the loop: the same kind of state with a full path and the right extension
    // does open the bank.
    const auto block = stateWith (3, bankFile.getFullPathName());
    b.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (b.getBankFile(), bankFile);
}

TEST_F (Formats, GarbageHostStateIsIgnored)
{
    OrbalinProcessor p;
    p.selectPatch (4);
    const auto before = normalisedValues (p);

    const char junk[] = "definitely not a state";
    p.setStateInformation (junk, (int) sizeof (junk));
    // An empty state with a null pointer must be accepted as input and do nothing.
    p.setStateInformation (nullptr, 0);

    juce::MemoryBlock foreign;
    // Framed correctly and parses as XML, so this one gets as far as the check of the root
    // element.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomethingElse"), foreign);
    p.setStateInformation (foreign.getData(), (int) foreign.getSize());

    EXPECT_EQ (p.getCurrentProgram(), 4);
    EXPECT_EQ (normalisedValues (p), before);
}
