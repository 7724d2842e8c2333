// Texts the music carries (chord names, annotations, marks, labels) placed on
// the finished staff so that they can be read.
#pragma once

#include "core/conversion_state.h"

namespace stavix {

// Places every carried text of the staff whose last object is `count`, in the
// order they were written: a text that would start left of the page edge
// starts at it, one that would pass the staff's end ends at it, and one that
// would overprint a text placed before it goes above that text (under it, for
// a text under the staff). Labels of parts and voices come after the texts of
// the music. The other texts of the staff stay where they are.
void PlaceCarriedTexts(ConversionState& state, unsigned count);

}  // namespace stavix
