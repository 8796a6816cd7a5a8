#pragma once

#include "dx7/DX7.h"

class OrbalinProcessor;

namespace DX
{
/** How a voice is turned into an Orbalin_X patch. */
struct Options
{
    bool effects = false; // a chorus and a reverb on output path A
    bool level = false;   // set the loudness by offline auditions
};

/** Replaces the processor's patch (parameters and layout, not its bank) with the voice, on the
    thread that owns the processor's edits. Returns DX::assess (voice). Cannot fail: every value
    is clamped into its parameter's range. */
Report convert (const Voice& voice, OrbalinProcessor& processor, const Options& options);
} // namespace DX
