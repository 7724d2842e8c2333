// The bars of a system: the staves of the voices that stand one under the
// other on a line of music share one grid of bar lines, each bar as wide as
// the widest voice needs it, so that the system reads down as well as across.
#pragma once

#include <utility>
#include <vector>

#include "core/staff_draft.h"
#include "finish/staff_place.h"

namespace stavix {

// Where a scanned staff's bars end at its natural spacing: its music start,
// each bar line with the bars of music closed before it (a bar line with no
// music since the one before closes none), and its last music object with
// the bars it ends.
struct StaffBars {
  int music_start = 0;
  std::vector<std::pair<unsigned, int>> bar_lines;  // bars closed, x
  int music_end = 0;
  unsigned bars = 0;     // of music, the last one unfinished too
  bool natural = false;  // the staff alone would keep its natural spacing
};

StaffBars StaffBarsOf(const StaffDraft& draft, bool last, unsigned count);

// The grid of a system: where its music starts, where each bar ends (the
// first bar ends at ends[0]), and where its lines end.
struct SystemGrid {
  int music_start = 0;
  std::vector<int> ends;
  std::uint16_t end_x = 0;
};

// The bars of all staves laid side by side: each bar as wide as on the staff
// that needs it widest, the whole stretched (or pressed) to the justified
// line, unless every staff keeps its natural spacing; `end_x` is where the
// lines of a justified staff end.
SystemGrid CommonGrid(const std::vector<StaffBars>& staves, std::uint16_t end_x);

// The grid as one staff's bar lines meet it: for each of its bar lines in
// order, the x where the grid ends the bars it closes.
BarGrid StaffGridOf(const SystemGrid& grid, const StaffBars& staff);

}  // namespace stavix
