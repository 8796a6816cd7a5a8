#pragma once

#include <juce_core/juce_core.h>

namespace TestSupport
{
/** A fresh folder under the temporary folder, deleted with everything in it at the end. Test
    programs run side by side, so its name is unique before it exists, not merely unused. */
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("voicewell-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TempFolder()
    {
        makeWritable (folder);
        folder.deleteRecursively();
    }

    juce::File operator/ (const juce::String& path) const { return folder.getChildFile (path); }

    juce::File folder;

private:
    /** Undoes a test's read-only marks so everything can go; symbolic links are not followed, as
        they may lead out of the folder or round in a circle. */
    static void makeWritable (const juce::File& f)
    {
        f.setReadOnly (false);
        if (f.isDirectory())
            for (const auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false))
                if (! child.isSymbolicLink())
                    makeWritable (child);
    }
};
} // namespace TestSupport
