#pragma once

class OrbalinProcessor;

namespace Orb::UI
{

// The matrix-LFO and own-LFO wave at phase 0..1, in -1..1, shapes numbered as
// matrixLfoShapeNames; sample and hold (and any other number) is a fixed staircase.
float matrixLfoShape (int shape, float phase);

// True when a matrix-LFO depth is set, or a placed filter, pluck or modal operator
// has a tone sensitivity (the tone modulation has no depth of its own).
bool matrixLfoInUse (const OrbalinProcessor& processor);

// True when definition def's own LFO has a pitch, amplitude or tone depth.
bool hasOwnLfo (const OrbalinProcessor& processor, int def);

// True when definition def is moved by the matrix LFO.
bool followsMatrixLfo (const OrbalinProcessor& processor, int def);

} // namespace Orb::UI
