// Stretching a staff to the full line width, and drawing in a staff that keeps
// its natural spacing.
#pragma once

#include <functional>

#include "core/staff_draft.h"

namespace stavix {

// A staff keeps the spacing its music was scanned with when it holds one bar
// or less (a lone pickup is no line of music to spread over the page), and
// when it is the last staff and ends before three quarters of the line.
bool KeepsNaturalSpacing(const StaffDraft& draft, bool last, unsigned count);

// Moves the music objects from `first` to `count` so that the last lands on
// the justified right edge; a staff that keeps its natural spacing is left as it is.
void JustifyStaff(StaffDraft& draft, bool last, unsigned first, unsigned count);

// Moves the music objects from `first` to `count` (all but those the staff
// start holds fixed) to the x that `to` gives for their x, a line's two ends
// each; with `marks_with_notes`, an object drawn with one before it moves as
// that one does.
void MoveMusicObjects(StaffDraft& draft, unsigned first, unsigned count, bool marks_with_notes,
                      const std::function<long long(int)>& to);

// Ends a staff that keeps its natural spacing just after its music.
void ShortenStaff(StaffDraft& draft, bool last, unsigned count);

}  // namespace stavix
