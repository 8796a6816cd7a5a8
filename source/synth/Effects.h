#pragma once

#include "synth/Settings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Orb
{
/** One insert effect on a path's stereo bus; four run in series on each output path.

    prepare() sizes every buffer for the rate; process() then works in place on a chunk,
    allocating nothing and taking no lock. A change of effect type clears all state.
*/
class FxSlot
{
public:
    /** One delay line of the reverb's feedback network. */
    struct Line
    {
        std::vector<float> buffer;
        uint32_t mask = 0;
        float loss = 0.0f;                  // loss-filter state
        float modCos = 1.0f, modSin = 0.0f; // modulation phasor
        float rotCos = 1.0f, rotSin = 0.0f; // its rotation per sample
    };

    /** One diffusion allpass of the reverb. */
    struct AllPass
    {
        std::vector<float> buffer;
        int index = 0;
    };

    /** Sizes every buffer for the rate; the next process() call resets the slot. */
    void prepare (double sampleRate);

    /** Makes the slot the given type with all its state cleared: every small state, and the buffers of
        that type (no other type's buffers are read before a change of type clears them). */
    void resetFor (int type);

    /** Processes n samples of both channels in place. Before prepare() it leaves the audio alone. */
    void process (float* left, float* right, int n, const FxSettings& fx);

    double getSampleRate() const noexcept { return sampleRate; }

    /** The type the state belongs to; -1 before the first call after prepare(). */
    int getCurrentType() const noexcept { return currentType; }

private:
    void processChorus (float* left, float* right, int n, const FxSettings& fx);
    void processReverb (float* left, float* right, int n, const FxSettings& fx);
    void processCompressor (float* left, float* right, int n, const FxSettings& fx);

    double sampleRate = 48000.0;
    int currentType = -1;

    // Drive's tone filter and the tilt EQ's split filter.
    std::array<float, 2> onePole {};

    // Chorus.
    std::vector<float> chorusLeft, chorusRight;
    uint32_t chorusWrite = 0, chorusMask = 0;
    bool chorusWide = false; // whether the processor runs the chorus eight samples at a time
    double chorusSweep = 0.0, chorusJitter = 0.0;

    // Phaser.
    struct Stage
    {
        float in = 0.0f, out = 0.0f;
    };
    std::array<std::array<Stage, 4>, 2> phaserStages {};
    double phaserPhase = 0.0;
    std::array<float, 2> phaserFeedback {};

    // Delay.
    std::vector<float> delayLeft, delayRight;
    uint32_t delayWrite = 0, delayMask = 0;
    double delaySmoothed = 0.0; // in samples; double so long times settle exactly

    // Bit crusher.
    int crushCountdown = 0;
    float crushHeldLeft = 0.0f, crushHeldRight = 0.0f;

    // Compressor: gain reduction in dB.
    float compEnv = 0.0f;

    // Reverb.
    std::array<Line, 8> lines {};
    std::array<AllPass, 8> allPasses {}; // left chain 0..3, right chain 4..7
    std::vector<float> preLeft, preRight;
    uint32_t preMask = 0;
    uint32_t reverbCounter = 0;
    float sizeSmoothed = 0.0f;
    std::array<float, 2> inputLowPass {}, dampLowPass {};
};
} // namespace Orb
