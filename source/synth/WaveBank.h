#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace Orb
{
/** The 57 band-limited single-cycle operator waves, ten mip levels each.
    One bank exists for the whole program, built on the first call to get() and then only read. */
class OpWaveBank
{
public:
    static constexpr int numWaves = 57;
    static constexpr int numMips = 10;
    static constexpr int cycleSize = 2048;           // samples in one cycle
    static constexpr int mipSize = cycleSize + 1;    // plus a guard sample equal to sample 0
    static constexpr int tableSize = numMips * mipSize;

    /** The shared bank, built on the first call (thread-safe). */
    static const OpWaveBank& get();

    /** The wave's display name; the index is clamped to 0..56. Needs no built bank. */
    static juce::String name (int index);

    /** The wave's group heading. Needs no built bank. */
    static juce::String group (int index);

    /** The mip level (0..9) whose harmonics all fit below Nyquist at this frequency. */
    static int mipFor (float hz, float sampleRate);

    /** Start of a wave's ten mips (mip m at table + m * mipSize); the index is clamped to 0..56. */
    const float* table (int wave) const;

    /** Start of one mip of a wave: mipSize samples, the last equal to the first. */
    const float* mip (int wave, int m) const;

    OpWaveBank (const OpWaveBank&) = delete;
    OpWaveBank& operator= (const OpWaveBank&) = delete;

private:
    OpWaveBank();

    std::vector<float> data; // numWaves * tableSize
};
} // namespace Orb
