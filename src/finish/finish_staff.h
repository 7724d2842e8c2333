// The finishing pass over one staff: ties, justification, chords, stems,
// beams, tuplet marks and the staff's object count.
#pragma once

#include "driver/conversion_state.h"

namespace stavix {

// Finishes the staff whose last object is `count`.
void FinishStaff(ConversionState& state, unsigned count);

// The nearest regular note after `index` up to `count`, 0 when there is none.
unsigned NextNote(const ConversionState& state, unsigned index, unsigned count);

}  // namespace stavix
