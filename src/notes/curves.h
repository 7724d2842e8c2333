// Ties and slurs: three linked curve points between two objects.
#pragma once

#include "core/staff_draft.h"

namespace stavix {

// Writes the curve from object `start` to object `end` at the counter and the
// two indexes after it, and raises the counter by 3. The curve bends away from
// the stem of the start object.
void PlaceCurve(StaffDraft& draft, unsigned start, unsigned end, unsigned& counter);

}  // namespace stavix
