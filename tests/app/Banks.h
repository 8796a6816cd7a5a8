#pragma once

#include "dx7/DX7.h"
#include "support/TempFolder.h"

#include <vector>

namespace TestSupport
{
/** A voice with a sound of its own for each seed (0..9999), named as given. */
inline DX::Voice voice (const juce::String& name, int seed = 0)
{
    auto v = DX::initVoice();
    v.name = name;
    v.ops[0].rates[0] = seed % 100;
    v.ops[0].rates[1] = (seed / 100) % 100;
    return v;
}

/** Writes the voices as one file: a 32-voice bank dump for exactly 32, else single-voice dumps
    one after another. */
inline juce::File writeVoices (const juce::File& file, const std::vector<DX::Voice>& voices)
{
    juce::MemoryBlock data;
    if (voices.size() == 32)
        data = DX::writeBank (voices);
    else
        for (const auto& v : voices)
            data.append (DX::writeSingle (v).getData(), DX::writeSingle (v).getSize());
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}
} // namespace TestSupport
