#include "scan/staff_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nw_format.h"

namespace stavix {
namespace {

// Music measured as bars of the given natural widths, each ending with a
// bar line (a break point), with `objects` objects and `notes` notes a bar.
struct Bars {
  BreakPoint start;
  std::vector<BreakPoint> points;
  BreakPoint end;
};

constexpr int kStart = 100;

Bars MeasuredBars(const std::vector<int>& widths, unsigned objects = 10, unsigned notes = 8) {
  Bars bars;
  bars.start = {kStart, 5, 0, 0, true};
  BreakPoint at = bars.start;
  for (std::size_t k = 0; k < widths.size(); ++k) {
    at = {at.x + widths[k], at.objects + objects, at.notes + notes, at.bars + 1, true};
    if (k + 1 < widths.size()) bars.points.push_back(at);
  }
  bars.end = at;
  return bars;
}

// The bars on each staff when the music is broken at the planned points.
std::vector<int> BarsPerStaff(const Bars& bars, const StaffRoom& room) {
  std::vector<int> staves;
  unsigned before = 0;
  for (std::size_t point : PlanBreaks(bars.start, bars.points, bars.end, room)) {
    staves.push_back(static_cast<int>(bars.points[point].bars - before));
    before = bars.points[point].bars;
  }
  staves.push_back(static_cast<int>(bars.end.bars - before));
  return staves;
}

TEST(StaffBreaks, BarsAreSharedOutEvenlyOverAsFewStavesAsHoldThem) {
  const StaffRoom room{kStart, 4, 0};
  struct Case {
    const char* what;
    std::vector<int> widths;
    std::vector<int> staves;
  };
  // A staff holds 855 units of music at the readable spacing: 1282 natural.
  const Case cases[] = {
      {"music that fits pressed together stays on one staff", {300, 300, 300, 300}, {4}},
      {"five bars too wide: three and two, not four and one", {300, 300, 300, 300, 300}, {3, 2}},
      {"seven bars: four and three", std::vector<int>(7, 300), {4, 3}},
      {"nine bars: three staves of three", std::vector<int>(9, 300), {3, 3, 3}},
      {"wide bars take a staff of fewer bars", {600, 600, 300, 300, 300, 300}, {2, 4}},
      {"a bar wider than any staff stands alone", {300, 300, 2000, 300, 300}, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BarsPerStaff(MeasuredBars(c.widths), room), c.staves);
  }
}

TEST(StaffBreaks, ObjectsAndSyllablesOfAStaffStayWithinItsLimit) {
  struct Case {
    const char* what;
    unsigned objects_a_bar;
    unsigned syllables_per_note;
    std::vector<int> staves;
  };
  const Case cases[] = {
      {"few objects: one staff", 20, 0, {4}},
      {"70 objects a bar: three bars a staff", 70, 0, {2, 2}},
      {"the syllables under the notes count", 40, 3, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StaffRoom room{kStart, 4, c.syllables_per_note};
    const std::vector<int> staves = BarsPerStaff(MeasuredBars({200, 200, 200, 200}, c.objects_a_bar), room);
    EXPECT_EQ(staves, c.staves);
  }
}

// Within a bar the music breaks only where no bar line makes the parts fit.
TEST(StaffBreaks, AWideBarBreaksBetweenItsNotes) {
  const StaffRoom room{kStart, 4, 0};
  BreakPoint start{kStart, 5, 0, 0, true};
  std::vector<BreakPoint> points;
  // One bar of 60 notes 34 units apart, a break point before each but the first.
  for (int k = 1; k < 60; ++k) points.push_back({kStart + 34 * k, 5u + k, static_cast<unsigned>(k), 0, false});
  const BreakPoint end{kStart + 34 * 60 + 24, 66, 60, 1, true};
  const std::vector<std::size_t> breaks = PlanBreaks(start, points, end, room);
  // A bar alone keeps its natural spacing: 855 units hold 25 notes.
  ASSERT_EQ(breaks.size(), 2u);
  BreakPoint from = start;
  for (std::size_t point : breaks) {
    EXPECT_TRUE(PartFits(from, points[point], room));
    from = points[point];
  }
  EXPECT_TRUE(PartFits(from, end, room));
  EXPECT_EQ(points[breaks[0]].notes, 20u);  // 20, 20 and 20 notes
  EXPECT_EQ(points[breaks[1]].notes, 40u);
}

TEST(StaffBreaks, AStaffOfOneBarIsNotPressedTogether) {
  const StaffRoom room{kStart, 4, 0};
  const BreakPoint start{kStart, 5, 0, 0, true};
  const BreakPoint one_bar{kStart + 1000, 40, 30, 1, true};
  const BreakPoint two_bars{kStart + 1000, 40, 30, 2, true};
  EXPECT_FALSE(PartFits(start, one_bar, room));
  EXPECT_TRUE(PartFits(start, two_bars, room));
}

}  // namespace
}  // namespace stavix
