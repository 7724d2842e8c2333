/*
 * Works out one set of bar positions for several staves, so that their bars line up. StaffBarsOf
 * measures each staff, CommonGrid gives each bar the widest natural width found for it and scales
 * the sum to the line, and StaffGridOf turns the result back into a BarGrid for one staff, the
 * form AlignToBars takes. Bars are matched by number, counted by the notes and rests between bar
 * lines.
 */
#include "finish/system_bars.h"

#include <algorithm>
#include <cmath>

#include "core/nw_format.h"
#include "core/page_geometry.h"
#include "finish/justify.h"

namespace stavix {

StaffBars StaffBarsOf(const StaffDraft& draft, bool last, unsigned count) {
  StaffBars bars;
  const unsigned first = FirstMusicObject(draft, count);
  const unsigned end = LastMusicObject(draft, count);
  bars.music_start = SignedX(draft, first);
  bars.music_end = SignedX(draft, end);
  bars.natural = KeepsNaturalSpacing(draft, last, count);
  bool in_bar = false;
  for (unsigned j = first; j <= std::min(count, kMaxObjects); ++j) {
    const std::uint8_t kind = ObjectKind(draft, j);
    if (kind == kind::kNote) in_bar = true;
    if (kind != kind::kBarLine || SideAt(draft, j).fixed) continue;
    if (in_bar) ++bars.bars;
    in_bar = false;
    // The number stored is that of the bars closed so far: 0 for a bar line before any note, and
    // the same number again for a second bar line with no note between.
    bars.bar_lines.emplace_back(bars.bars, SignedX(draft, j));
  }
  if (in_bar) ++bars.bars;
  return bars;
}

namespace {

// The natural width of each bar of the staff, from where the one before ends.
std::vector<int> BarWidths(const StaffBars& staff) {
  std::vector<int> ends(staff.bars, staff.music_end);
  // Walking backwards lets the first of several bar lines with the same number write last and win.
  // A bar that no bar line closes keeps music_end.
  for (auto it = staff.bar_lines.rbegin(); it != staff.bar_lines.rend(); ++it) {
    if (it->first > 0) ends[it->first - 1] = it->second;  // a bar ends at the first bar line closing it
  }
  std::vector<int> widths;
  int from = staff.music_start;
  for (const int at : ends) {
    widths.push_back(std::max(at - from, 0));
    from = std::max(from, at);
  }
  return widths;
}

}  // namespace

SystemGrid CommonGrid(const std::vector<StaffBars>& staves, std::uint16_t end_x) {
  SystemGrid grid;
  std::vector<int> widths;
  bool natural = true;
  int natural_end = 0;
  for (const StaffBars& staff : staves) {
    grid.music_start = std::max(grid.music_start, staff.music_start);
    const std::vector<int> own = BarWidths(staff);
    if (own.size() > widths.size()) widths.resize(own.size(), 0);
    for (std::size_t k = 0; k < own.size(); ++k) widths[k] = std::max(widths[k], own[k]);
    natural = natural && staff.natural;
  }
  long long total = 0;
  for (const int width : widths) total += width;
  const int room = page::kJustifiedRightEdge - grid.music_start;
  // One staff that does not keep its natural spacing is enough to stretch them all; a total of 0
  // would divide by zero.
  const double scale = natural || total == 0 ? 1.0 : static_cast<double>(room) / static_cast<double>(total);
  long long at = 0;
  for (const int width : widths) {
    at += width;
    // Scaling the running sum keeps truncation from adding up over the bars: widths 120 and 150 at
    // scale 2 end 240 and 540 past music_start.
    grid.ends.push_back(grid.music_start + static_cast<int>(std::trunc(static_cast<double>(at) * scale)));
  }
  natural_end = grid.ends.empty() ? grid.music_start : grid.ends.back();
  grid.end_x = end_x;
  // A system that keeps its natural spacing ends just after its music, as
  // such a staff does on its own.
  if (natural && natural_end < page::kShortStaffLimit) {
    grid.end_x = static_cast<std::uint16_t>((natural_end + page::kShortStaffEndGap) & 0xFFFF);
  }
  return grid;
}

BarGrid StaffGridOf(const SystemGrid& grid, const StaffBars& staff) {
  const auto end_of = [&](unsigned bars) {
    // A bar line ahead of all music has no bar end to stand at, so it goes to the common start.
    if (bars == 0 || grid.ends.empty()) return grid.music_start;
    return grid.ends[std::min<std::size_t>(bars, grid.ends.size()) - 1];
  };
  BarGrid own{grid.music_start, {}, end_of(staff.bars), grid.end_x};
  for (const auto& [bars, x] : staff.bar_lines) own.bars.push_back(end_of(bars));
  return own;
}

}  // namespace stavix
