// Patch trees, patch and bank files, host state and the bank of programs.

#include "synth/PluginProcessor.h"

#include "synth/Factory.h"
#include "synth/FileReading.h"
#include "synth/SafeWrite.h"

#include <cmath>

namespace
{
const juce::Identifier patchType ("Orbalin");
const juce::Identifier bankType ("OrbalinBank");
// Must equal the type the constructor gives the parameter tree: copyState returns a tree of that
// type, and loadState finds it again under this name.
const juce::Identifier paramsType ("Params");
const juce::Identifier layoutType ("Layout");
const juce::Identifier idProp ("id");
const juce::Identifier valueProp ("value");
const juce::Identifier versionProp ("version");
const juce::Identifier nameProp ("name");
const juce::Identifier bankFileProp ("bankFile");
const juce::Identifier programProp ("program");

// Reads a patch or bank file into a tree. A failed read and text that does not parse both give an
// invalid tree, so callers test the type or validity.
juce::ValueTree readTree (const juce::File& file)
{
    juce::MemoryBlock data;
    if (Orb::readWholeFile (file, OrbalinProcessor::maxFileBytes, data) != Orb::FileRead::ok)
        return {};

    if (auto xml = Orb::parseShallowXml (data))
        return juce::ValueTree::fromXml (*xml);

    return {};
}
} // namespace

//==============================================================================
juce::ValueTree OrbalinProcessor::saveState() const
{
    juce::ValueTree tree (patchType);
    tree.setProperty (versionProp, 1, nullptr);
    // copyState only flushes pending parameter values into the tree under its own lock.
    tree.appendChild (const_cast<juce::AudioProcessorValueTreeState&> (params).copyState(), nullptr);
    tree.appendChild (layout.toTree(), nullptr);
    return tree;
}

juce::ValueTree OrbalinProcessor::sanitisedParams (const juce::ValueTree& paramsTree) const
{
    // Trees are shared handles and the argument may belong to a bank entry. Without the copy,
    // clamping and later parameter moves would write into the stored patch.
    auto copy = paramsTree.createCopy();

    // The framework takes a parameter's value from any child that names it, whatever its type.
    for (auto child : copy)
    {
        // A missing value would convert to 0 and be clamped into range as if it had been saved.
        if (! child.hasProperty (valueProp))
            continue;

        auto* p = params.getParameter (child[idProp].toString());

        if (p == nullptr)
            continue;

        const auto& range = p->getNormalisableRange();
        auto value = (double) child[valueProp];

        // Clamping cannot catch a NaN, because every comparison with it is false. The default is
        // stored normalised, so it is converted to the plain value the tree holds.
        if (! std::isfinite (value))
            value = (double) p->convertFrom0to1 (p->getDefaultValue());
        else
            value = juce::jlimit ((double) range.start, (double) range.end, value);

        child.setProperty (valueProp, value, nullptr);
    }

    return copy;
}

void OrbalinProcessor::loadState (const juce::ValueTree& tree)
{
    if (! tree.hasType (patchType))
        return;

    // Without a parameter child the current values stay, whereas a missing layout child resets the
    // layout to its default.
    const auto paramsTree = tree.getChildWithName (paramsType);

    if (paramsTree.isValid())
        params.replaceState (sanitisedParams (paramsTree));

    layout.fromTree (tree.getChildWithName (layoutType));
    // Comes last, so the routing is compiled from the new layout and listeners are told once both
    // halves are in place.
    layoutChanged();
}

bool OrbalinProcessor::savePatchFile (const juce::File& file) const
{
    return writeTreeSafely (file, saveState());
}

bool OrbalinProcessor::loadPatchFile (const juce::File& file)
{
    const auto tree = readTree (file);

    // loadState ignores a foreign tree silently, so the type is tested here to report the failure.
    if (! tree.hasType (patchType))
        return false;

    loadState (tree);

    // The bank entry still holds the earlier patch; only storeCurrentPatch copies the loaded one
    // into it.
    if (layout.name.isEmpty())
        layout.name = file.getFileNameWithoutExtension();

    return true;
}

//==============================================================================
std::vector<juce::ValueTree> OrbalinProcessor::readBank (const juce::File& file, juce::String& name)
{
    // An empty result covers both an unreadable file and one without patches. The name is left
    // untouched only when no tree could be read.
    std::vector<juce::ValueTree> patches;
    const auto root = readTree (file);

    if (! root.isValid())
        return patches;

    if (root.hasType (bankType))
        for (const auto& child : root)
            if (child.hasType (patchType))
                patches.push_back (child.createCopy());

    name = root.getProperty (nameProp, file.getFileNameWithoutExtension()).toString();
    return patches;
}

juce::ValueTree OrbalinProcessor::bankTree (const juce::String& name)
{
    juce::ValueTree tree (bankType);
    tree.setProperty (versionProp, 1, nullptr);
    tree.setProperty (nameProp, name, nullptr);
    return tree;
}

bool OrbalinProcessor::saveBankFile (const juce::File& file)
{
    // Brings the edits of the current patch into the bank first; they stay there even if writing
    // fails.
    storeCurrentPatch();

    auto tree = bankTree (file.getFileNameWithoutExtension());
    // A tree can have only one parent, so copies are added and the bank's own entries remain free
    // for the next save.
    for (const auto& patch : bank)
        tree.appendChild (patch.createCopy(), nullptr);

    if (! writeTreeSafely (file, tree))
        return false;

    bankName = file.getFileNameWithoutExtension();
    bankFile = file;
    programChanged();
    return true;
}

bool OrbalinProcessor::loadBankFile (const juce::File& file)
{
    juce::String name;
    auto patches = readBank (file, name);

    // Nothing has been changed up to here, so a failed load leaves the old bank in place.
    if (patches.empty())
        return false;

    bank = std::move (patches);
    bankName = name;
    bankFile = file;
    // Loads without storing the outgoing patch, which would overwrite the first entry of the new
    // bank.
    setCurrentProgram (0);
    programChanged();
    return true;
}

void OrbalinProcessor::loadFactoryBank()
{
    bank.clear();

    for (int i = 0; i < Orb::Factory::count(); ++i)
    {
        // Each factory patch is applied to this processor and captured with saveState, so whatever
        // was being edited is replaced.
        Orb::Factory::apply (i, *this);
        bank.push_back (saveState());
    }

    bankName = "Factory";
    bankFile = juce::File();
    setCurrentProgram (0);
    programChanged();
}

void OrbalinProcessor::banksChanged()
{
    programChanged();
}

void OrbalinProcessor::programChanged()
{
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
    sendChangeMessage();
}

//==============================================================================
void OrbalinProcessor::setCurrentProgram (int index)
{
    // Also covers the empty bank of a worker's processor: getNumPrograms still reports 1, but
    // selecting program 0 leaves the default patch alone.
    if (index < 0 || index >= (int) bank.size())
        return;

    currentProgram = index;
    loadState (bank[(size_t) index]);
    // Undo snapshots belong to the patch they were taken of.
    undoStack.clear();
}

juce::String OrbalinProcessor::patchName (int index) const
{
    // The bank entry may lag behind the edits, so the current patch's name comes from the live
    // layout.
    if (index == currentProgram)
        return layout.name;

    if (index >= 0 && index < (int) bank.size())
        return bank[(size_t) index].getChildWithName (layoutType).getProperty (nameProp, "Untitled").toString();

    return {};
}

juce::ValueTree OrbalinProcessor::bankPatch (int index) const
{
    return index >= 0 && index < (int) bank.size() ? bank[(size_t) index].createCopy() : juce::ValueTree();
}

void OrbalinProcessor::selectPatch (int index)
{
    // The current patch stays as it is, edits and all.
    if (index < 0 || index >= (int) bank.size() || index == currentProgram)
        return;

    // Must run before the switch, while currentProgram still names the patch being left.
    storeCurrentPatch();
    setCurrentProgram (index);
}

void OrbalinProcessor::storeCurrentPatch()
{
    if (currentProgram >= 0 && currentProgram < (int) bank.size())
        bank[(size_t) currentProgram] = saveState();
}

void OrbalinProcessor::addPatchToBank()
{
    storeCurrentPatch();

    // The copy goes right after the current patch: with three patches and program 1 it lands at 2.
    // With an empty bank and program 0 the limit gives 0.
    const int position = currentProgram < -1 ? 0 : std::min (currentProgram + 1, (int) bank.size());
    bank.insert (bank.begin() + position, saveState());
    currentProgram = position;
    undoStack.clear();
    programChanged();
}

bool OrbalinProcessor::removePatchFromBank()
{
    if (bank.size() <= 1 || currentProgram < 0 || currentProgram >= (int) bank.size())
        return false;

    bank.erase (bank.begin() + currentProgram);
    // The next patch has moved into the freed index. When the last of three goes, program 2
    // becomes 1.
    setCurrentProgram (std::min (currentProgram, (int) bank.size() - 1));
    programChanged();
    return true;
}

//==============================================================================
void OrbalinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only the current patch, the bank file's path and the program index are saved; the other
    // patches are not part of the host state.
    auto tree = saveState();
    tree.setProperty (bankFileProp, bankFile.getFullPathName(), nullptr);
    tree.setProperty (programProp, currentProgram, nullptr);

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void OrbalinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block holds a magic number and the text's length, then the text: scan what will be parsed.
    if (sizeInBytes > 8)
    {
        const auto* bytes = static_cast<const char*> (data);
        // The stated length is limited to the bytes present: a 100-byte block claiming 500 is
        // scanned for 92, and a negative length becomes 0.
        const auto length = juce::jlimit (0, sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4));

        if (! Orb::isShallowXml (bytes + 8, (size_t) length))
            return;
    }

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.hasType (patchType))
        return;

    // Only an existing bank file, named by a full path with the bank extension, is opened.
    const auto path = tree[bankFileProp].toString();
    juce::File file;

    if (juce::File::isAbsolutePath (path))
    {
        const juce::File candidate (path);

        if (candidate.existsAsFile() && candidate.hasFileExtension (".orbbank"))
            file = candidate;
    }

    // With the same file the bank in memory is kept, including patches changed since it was read.
    // An empty path stands for the factory bank.
    if (file != bankFile || bank.empty())
    {
        juce::String name;
        auto patches = file != juce::File() ? readBank (file, name) : std::vector<juce::ValueTree>();

        if (patches.empty())
        {
            loadFactoryBank();
        }
        else
        {
            bank = std::move (patches);
            bankName = name;
            bankFile = file;
        }
    }

    // Follows the bank change because loadFactoryBank loads patches of its own. The program index
    // is then set directly, as setCurrentProgram would replace the host's patch with the bank's
    // stored one.
    loadState (tree);
    currentProgram = juce::jlimit (0, std::max (0, (int) bank.size() - 1), (int) tree.getProperty (programProp, 0));
    undoStack.clear();
    programChanged();
}
