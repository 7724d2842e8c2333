// The accidentals of a chord set in columns, so that none touches another.
#pragma once

#include "core/staff_draft.h"

namespace stavix {

// Moves the accidentals of each chord of the staff whose last object is
// `count`: from the highest down, each takes the column nearest its note in
// which no accidental stands closer to it than a sixth, one accidental width
// further left for each column, so that close ones alternate as engravers set them.
void SetAccidentalColumns(StaffDraft& draft, unsigned count);

}  // namespace stavix
