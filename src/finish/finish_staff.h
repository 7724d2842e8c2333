// The finishing pass over one staff: ties, justification, chords, stems,
// beams, tuplet marks and the staff's object count.
#pragma once

#include "core/conversion_state.h"

namespace stavix {

// Finishes the staff whose last object is `count`.
void FinishStaff(ConversionState& state, unsigned count);

}  // namespace stavix
