// How far apart the staves of the page stand: the least distance between two
// baselines, or more where a text of one staff would touch a text or the
// music of the other (verses under the staff above, chord names stacked over
// the staff below), or the music of one would come within a staff space of
// the music of the other (very low notes over very high ones).
#pragma once

#include <cstdint>

#include "core/nw_page.h"
#include "core/staff_draft.h"

namespace stavix {

// The distance from the baseline of `above` to that of `below` at which
// nothing one shows touches what the other shows, and never less than the
// page's staff spacing; both staves are read where they stand.
int StaffDistance(const NwStaff& above, const NwStaff& below);

// The distance from the last staff of a system to the first of the next:
// the staff distance and a gap, so that the eye sees where a system ends.
int SystemDistance(const NwStaff& above, const NwStaff& below);

// How far the first staff (objects 1 to `count` of the draft, standing at
// `baseline`) must move down for its music and texts to keep clear of the
// page's top texts (title, subtitle, credit lines); 0 when they do.
int PageHeaderDrop(const StaffDraft& draft, std::uint16_t baseline, unsigned count);

// Moves everything of the first staff down by `distance` but the page's top
// texts and the staff's texts stacked over them.
void MoveStaffBelowPageHeader(StaffDraft& draft, std::uint16_t baseline, unsigned count, int distance);

// Moves the staff and everything it shows down by `distance`.
void MoveStaffDown(NwStaff& staff, int distance);

}  // namespace stavix
