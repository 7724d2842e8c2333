// The body of a tune as the scan leaves it: its staves, before they are
// finished onto the page.
#pragma once

#include <cstddef>
#include <vector>

#include "abc/lyrics.h"
#include "core/staff_draft.h"

namespace stavix {

// A staff as the scan left it, before it is finished.
struct ScannedStaff {
  std::vector<NwObject> objects;  // indexes 1 to the staff's object count
  std::vector<SideRecord> sides;
  std::vector<StaffSyllable> syllables;  // the words set to its notes
  // A staff of a voice overlay: it stands under the staff of its voice (the
  // nearest staff before it that is none), its bar lines where that staff's are.
  bool overlay = false;
  // Where the staff stands in a score (a tune of several voices): its voice,
  // the line of music it belongs to (the lines of the voices written one after
  // the other count as the same lines), the staff of that line it is when the
  // line was broken, and the bars of music it holds.
  std::size_t voice = 0;
  unsigned line = 0;
  unsigned piece = 0;
  unsigned bars = 0;
};
struct ScannedBody {
  std::vector<ScannedStaff> staves;
  // In a score, the voices in the order their staves stand in a system; empty
  // for a tune of one voice.
  std::vector<std::size_t> voice_order;
};

}  // namespace stavix
