/*
 * Fits the bar lines of one staff to x positions read off another. BarGridOf takes those
 * positions, and AlignToBars pairs them in order with the staff's own bar lines, builds a
 * piecewise linear map from the pairs and hands it to MoveMusicObjects. The grid holds copies of x
 * values, so it has to be taken once the objects of its staff have stopped moving.
 */
#include "finish/overlay_bars.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "finish/justify.h"

namespace stavix {

namespace {

std::vector<int> BarLineXs(const StaffDraft& draft, unsigned first, unsigned count) {
  std::vector<int> bars;
  for (unsigned j = first; j <= std::min(count, kMaxObjects); ++j) {
    if (ObjectKind(draft, j) == kind::kBarLine && !SideAt(draft, j).fixed) bars.push_back(SignedX(draft, j));
  }
  return bars;
}

}  // namespace

BarGrid BarGridOf(const StaffDraft& draft, unsigned count) {
  const unsigned first = FirstMusicObject(draft, count);
  return {SignedX(draft, first), BarLineXs(draft, first, count), SignedX(draft, LastMusicObject(draft, count)),
          draft.end_x};
}

void AlignToBars(StaffDraft& draft, unsigned first, unsigned count, const BarGrid& grid) {
  // The points that land where the grid's stand, from the staff's music start
  // on: its bar lines, then its last music object.
  const std::vector<int> own = BarLineXs(draft, first, count);
  std::vector<std::pair<int, int>> points{{SignedX(draft, first), grid.music_start}};
  const std::size_t shared = std::min(own.size(), grid.bars.size());
  for (std::size_t k = 0; k < shared; ++k) {
    // Points must strictly increase in x, as the map divides by their distance. A bar line skipped
    // here still uses up its partner in the grid, so later pairs stay matched.
    if (own[k] > points.back().first) points.emplace_back(own[k], grid.bars[k]);
  }
  // While own bar lines remain unpaired no end point is added, and the music past the last point
  // is shifted, not spread.
  if (const int end = SignedX(draft, LastMusicObject(draft, count));
      end > points.back().first && shared == own.size()) {
    points.emplace_back(end, std::max(grid.music_end, points.back().second));
  }
  const auto to = [&](int x) -> long long {
    auto after = std::upper_bound(points.begin(), points.end(), x,
                                  [](int value, const std::pair<int, int>& point) { return value < point.first; });
    if (after == points.begin() || after == points.end()) {
      const std::pair<int, int>& nearest = after == points.begin() ? points.front() : points.back();
      return static_cast<long long>(x) + nearest.second - nearest.first;
    }
    // With points (100, 120) and (200, 260), x = 150 lies halfway and lands on 120 + 70 = 190.
    const std::pair<int, int>& before = *(after - 1);
    const double part = static_cast<double>(x - before.first) / (after->first - before.first);
    return before.second + static_cast<long long>(std::trunc(part * (after->second - before.second)));
  };
  MoveMusicObjects(draft, first, count, true, to);
}

}  // namespace stavix
