/*
 * Gives tests a juce::AudioProcessor that does no audio work but owns a real parameter tree built
 * by Orb::createParameterLayout. The set and plain methods let tests work in plain units, while
 * the parameters themselves store values normalised to 0 to 1.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "synth/Params.h"

namespace TestSupport
{
/** The smallest processor that owns the synthesizer's parameter state, for tests. */
class ParamsProcessor : public juce::AudioProcessor
{
public:
    ParamsProcessor() : params (*this, nullptr, "Params", Orb::createParameterLayout()) {}

    // The id has to name an existing parameter, because the pointer is used directly.
    float plain (const juce::String& id) const
    {
        auto* p = params.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // convertTo0to1 snaps to a legal value first, so out-of-range or in-between input is stored at
    // the nearest limit or step. As in plain(), the id must exist.
    void set (const juce::String& id, float plainValue)
    {
        auto* p = params.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    const juce::String getName() const override { return "Params"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState params;
};
} // namespace TestSupport
