// The metronome mark of a Q: field: a note for the beat and its "=" text.
#pragma once

#include "scan/scan_state.h"

namespace stavix {

// Places the tempo note and text of the tempo field above the staff start.
void PlaceTempoMarking(ConversionState& state, unsigned& counter);

}  // namespace stavix
