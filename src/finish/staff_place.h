// What the finishing pass knows of a staff besides its objects: where it
// stands on the page, whether it is the tune's last, and for the staff of a
// voice overlay, where the bar lines of its voice's staff stand.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace stavix {

// Where the music of a finished staff stands: the staff of a voice overlay
// under it sets its bar lines at the same x, so that the two read as one
// system.
struct BarGrid {
  int music_start = 0;      // the x of its first music object
  std::vector<int> bars;    // the x of each bar line, in order
  int music_end = 0;        // the x of its last music object
  std::uint16_t end_x = 0;  // where its lines end
};

struct StaffPlace {
  std::uint16_t baseline = 0;
  bool last = false;  // the last of the tune's lines of music
  std::optional<BarGrid> bars_above;
};

}  // namespace stavix
