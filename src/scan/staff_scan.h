// The staff scan: one line of music becomes the objects of one staff.
#pragma once

#include "core/conversion_state.h"
#include "core/text_utilities.h"

namespace stavix {

// Places the staff-start objects and walks the music line. Returns the number
// of objects of the staff; above 255 the staff cannot be stored.
unsigned ScanStaff(ConversionState& state, const Text& line);

// Places the clef, key signature, pipes marker, time signature, first-staff
// texts and a waiting tempo marking; returns the object counter after them.
unsigned PlaceStaffStart(ConversionState& state);

}  // namespace stavix
