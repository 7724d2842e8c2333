#include "scan/staff_breaks.h"

#include <limits>
#include <tuple>

#include "core/nw_format.h"
#include "core/page_geometry.h"

namespace stavix {

namespace {

// The x cursor stands at least this far past a staff's last object: the
// advance of a bar line or of the shortest note.
constexpr int kLeastAdvance = page::kBarLineAdvance;

int PartWidth(const BreakPoint& from, const BreakPoint& to) { return to.x - kLeastAdvance - from.x; }

// Fitting the staff at the readable spacing is the loosest test a part can
// pass; a part that fails it fails it with more music too.
bool FitsAtReadableSpacing(int width, unsigned objects, const StaffRoom& room) {
  return objects <= kMaxObjects &&
         room.start_x + width * kReadableSpacingNumerator / kReadableSpacingDenominator <= page::kJustifiedRightEdge;
}

unsigned PartObjects(const BreakPoint& from, const BreakPoint& to, const StaffRoom& room) {
  return to.objects - from.objects + room.start_objects + room.syllables_per_note * (to.notes - from.notes);
}

// What a way of breaking costs, compared in this order: breaks within a
// bar, staves, and the unevenness of their widths (the sum of their squares).
struct Cost {
  unsigned within_bar = 0;
  unsigned staves = 0;
  long long squares = 0;
  bool operator<(const Cost& other) const {
    return std::tie(within_bar, staves, squares) < std::tie(other.within_bar, other.staves, other.squares);
  }
};

}  // namespace

bool PartFits(const BreakPoint& from, const BreakPoint& to, const StaffRoom& room) {
  const int width = PartWidth(from, to);
  const unsigned objects = PartObjects(from, to, room);
  if (!FitsAtReadableSpacing(width, objects, room)) return false;
  const bool pressed_together = to.bars - from.bars >= 2;
  return pressed_together || room.start_x + width <= page::kJustifiedRightEdge;
}

std::vector<std::size_t> PlanBreaks(const BreakPoint& start, const std::vector<BreakPoint>& points,
                                    const BreakPoint& end, const StaffRoom& room) {
  if (PartFits(start, end, room)) return {};
  // Node 0 is the start, nodes 1 to m the points, node m + 1 the end.
  const std::size_t m = points.size();
  auto node = [&](std::size_t k) -> const BreakPoint& { return k == 0 ? start : k == m + 1 ? end : points[k - 1]; };
  std::vector<Cost> best(m + 2);
  std::vector<std::size_t> from(m + 2, 0);
  std::vector<bool> reached(m + 2, false);
  reached[0] = true;
  auto take = [&](std::size_t i, std::size_t j) {
    Cost cost = best[i];
    cost.staves += 1;
    const long long width = PartWidth(node(i), node(j));
    cost.squares += width * width;
    if (i > 0 && !node(i).at_bar_line) cost.within_bar += 1;
    if (!reached[j] || cost < best[j]) {
      best[j] = cost;
      from[j] = i;
      reached[j] = true;
    }
  };
  for (std::size_t j = 1; j <= m + 1; ++j) {
    const BreakPoint& to = node(j);
    for (std::size_t i = j; i-- > 0;) {
      const BreakPoint& part_start = node(i);
      if (!FitsAtReadableSpacing(PartWidth(part_start, to), PartObjects(part_start, to, room), room)) break;
      if (reached[i] && PartFits(part_start, to, room)) take(i, j);
    }
    // A step that fits no staff stands alone: there is no better place for it.
    if (!reached[j]) take(j - 1, j);
  }
  std::vector<std::size_t> breaks;
  for (std::size_t k = from[m + 1]; k > 0; k = from[k]) breaks.insert(breaks.begin(), k - 1);
  return breaks;
}

}  // namespace stavix
