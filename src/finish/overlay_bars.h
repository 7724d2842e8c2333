// The staff of a voice overlay, set under the staff of its voice: its bar
// lines stand where that staff's do, its music spread within each bar.
#pragma once

#include "core/staff_draft.h"
#include "finish/staff_place.h"

namespace stavix {

// Where the music and the bar lines of the finished staff stand.
BarGrid BarGridOf(const StaffDraft& draft, unsigned count);

// Moves the music objects from `first` to `count` so that the staff's bar
// lines stand at those of the grid, in order, and the music between two
// bar lines is spread between theirs; music after the last bar line shared
// by both is spread up to the grid's last music object.
void AlignToBars(StaffDraft& draft, unsigned first, unsigned count, const BarGrid& grid);

}  // namespace stavix
