#include "app/OutputFolder.h"

namespace
{
/** Why folder cannot be made: a file stands at its place or above it, or what the system said. */
juce::String whyNotCreated (const juce::File& folder, const juce::Result& result)
{
    for (auto f = folder; ! f.isRoot(); f = f.getParentDirectory())
    {
        if (f.existsAsFile())
            return f == folder ? juce::String ("it is a file") : f.getFullPathName() + " is a file";
        if (f.isDirectory())
            break;
    }
    return result.getErrorMessage();
}
} // namespace

juce::String prepareOutputFolder (const juce::File& folder)
{
    const auto refusal = [&folder] (const juce::String& why)
    {
        return "Couldn't write into " + folder.getFullPathName() + " (" + why
             + "), so nothing was exported. Choose another output folder.";
    };

    const auto created = folder.createDirectory();
    if (! folder.isDirectory())
        return refusal (whyNotCreated (folder, created));

    // Only a file that can be made says the folder takes files: permissions alone do not tell.
    juce::TemporaryFile probe (folder.getChildFile ("export"), juce::TemporaryFile::useHiddenFile);
    juce::FileOutputStream out (probe.getFile());
    if (! out.openedOk())
        return refusal (out.getStatus().getErrorMessage());
    return {};
}
