// Texts the music carries (chord names, annotations, marks, labels) placed on
// the finished staff so that they can be read.
#pragma once

#include <cstdint>

#include "core/staff_draft.h"

namespace stavix {

// Places every carried text of the staff whose last object is `count`, in the
// order they were written: a text that would start left of the page edge
// starts at it, one that would pass the staff's end ends at it, and one that
// would overprint a text placed before it goes above that text (under it, for
// a text under the staff). Labels of parts and voices come after the texts of
// the music. The other texts of the staff stay where they are.
void PlaceCarriedTexts(StaffDraft& draft, std::uint16_t baseline, unsigned count);

}  // namespace stavix
