// Stretching a staff to the full line width, and drawing in a staff that keeps
// its natural spacing.
#pragma once

#include "core/staff_draft.h"

namespace stavix {

// A staff keeps the spacing its music was scanned with when it holds one bar
// or less (a lone pickup is no line of music to spread over the page), and
// when it is the last staff and ends before three quarters of the line.
bool KeepsNaturalSpacing(const StaffDraft& draft, bool last, unsigned count);

// Moves the music objects from `first` to `count` so that the last lands on
// the justified right edge; a staff that keeps its natural spacing is left as it is.
void JustifyStaff(StaffDraft& draft, bool last, unsigned first, unsigned count);

// Ends a staff that keeps its natural spacing just after its music.
void ShortenStaff(StaffDraft& draft, bool last, unsigned count);

}  // namespace stavix
