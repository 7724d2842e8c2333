// How far apart the staves of the page stand: the least distance between two
// baselines, or more where a text of one staff would touch a text or the
// music of the other (verses under the staff above, chord names stacked over
// the staff below).
#pragma once

#include "core/nw_page.h"

namespace stavix {

// The distance from the baseline of `above` to that of `below` at which no
// text of one touches what the other shows, and never less than the page's
// staff spacing; both staves are read where they stand.
int StaffDistance(const NwStaff& above, const NwStaff& below);

// Moves the staff and everything it shows down by `distance`.
void MoveStaffDown(NwStaff& staff, int distance);

}  // namespace stavix
