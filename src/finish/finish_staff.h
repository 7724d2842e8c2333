// The finishing pass over one staff: ties, justification, chords, stems,
// beams, tuplet marks and the staff's object count.
#pragma once

#include "core/staff_draft.h"
#include "finish/staff_place.h"

namespace stavix {

// Finishes the staff whose last object is `count`.
void FinishStaff(StaffDraft& draft, const StaffPlace& place, unsigned count);

}  // namespace stavix
