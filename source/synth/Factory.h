#pragma once

#include "synth/Builder.h"

class OrbalinProcessor;

/** The synthesizer's 15 built-in patches, written through Orb::Builder. */
namespace Orb::Factory
{
/** The number of built-in patches: 15. */
int count();

/** The name of patch i (0-based); empty outside 0..14. */
juce::String name (int i);

/** The index of the patch with exactly this name, or -1. */
int indexOf (const juce::String& name);

/** Resets p to defaults, builds patch i into it and publishes its routing; nothing for a bad i. */
void apply (int i, OrbalinProcessor& p);
} // namespace Orb::Factory
