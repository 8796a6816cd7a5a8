#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace Orb
{
/** A note length in quarter-note beats; for the feels, a length factor. */
struct Division
{
    const char* name;
    float beats;
};

/** An effect type with the captions of its three knobs; an empty caption means no knob. */
struct FxInfo
{
    const char* name;
    const char* label1;
    const char* label2;
    const char* label3;
};

/** An operator type with the captions of its three character knobs. */
struct OpTypeInfo
{
    const char* name;
    const char* label1;
    const char* label2;
    const char* label3;
};

/** The resonant modes of a modal operator: frequency ratios and their gains. */
struct Material
{
    const char* name;
    std::vector<float> ratios;
    std::vector<float> gains;
};

enum OpType { Wave = 0, WaveFilter, Pluck, Modal };

enum FilterType { Off = 0, LowPass, BandPass, HighPass, Notch, Comb, Vowel };

enum FxType { None = 0, Drive, Chorus, Phaser, Delay, Reverb, BitCrusher, TiltEq, Compressor };

constexpr int numFilterTypes = 7;
constexpr int numLfoShapes = 6;
constexpr int numMatrixLfoShapes = 6;
constexpr int numLfoTargets = 4;
constexpr int numDivisions = 11;
constexpr int numFeels = 3;
constexpr int numFxTypes = 9;
constexpr int numOpTypes = 4;
constexpr int numMaterials = 10;
constexpr int numRatios = 23;
constexpr int numRatioMultipliers = 5;
constexpr int numDelayTimes = 18;

extern const char* const filterNames[numFilterTypes];
extern const char* const lfoShapeNames[numLfoShapes];
extern const char* const matrixLfoShapeNames[numMatrixLfoShapes];
extern const char* const lfoTargetNames[numLfoTargets];
extern const Division divisions[numDivisions];
extern const Division feels[numFeels];
extern const FxInfo fxInfo[numFxTypes];
extern const OpTypeInfo opTypeInfo[numOpTypes];
extern const Material materials[numMaterials];
extern const float ratios[numRatios];
extern const float ratioMultipliers[numRatioMultipliers];

/** The 18 tempo-synced effect times, sorted by length; built once, on first call, from any thread. */
const std::vector<Division>& delayTimes();

/** The letter of output path i ("A" to "D"), taken from the low two bits of i. */
juce::String outName (int i);
} // namespace Orb
