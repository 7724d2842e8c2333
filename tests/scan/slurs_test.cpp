#include "scan/slurs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/staff_draft.h"
#include "notes/curves.h"
#include "support/conversion.h"
#include "support/staff_summary.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffSummary;

// A body of one or more lines, and its staves as StaffSummary gives them:
// a slur shows as "start~end" after the notes, "?" for an end at no note.
struct Case {
  const char* body;
  std::vector<std::string> staves;
};

void ExpectStaves(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8\nK:C", c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) EXPECT_EQ(StaffSummary(file.staves[k]), c.staves[k]);
  }
}

TEST(Slurs, NestedAroundTupletsAndBetweenChords) {
  ExpectStaves({
      // Nested slurs keep both.
      {"(ef(ga))|", {"e:4 f:4 g:4 a:4 g~a e~a |"}},
      {"((ab)c)|", {"a:4 b:4 a~b c:4 a~c |"}},
      {"(A (B c) d)|", {"A:4 B:4 c:4 B~c d:4 A~d |"}},
      // A slur around a tuplet starts at its first note.
      {"((3efg)|", {"(3 e:4 f:4 g:4 e~g |"}},
      {"(3(efg)|", {"(3 e:4 f:4 g:4 e~g |"}},
      // From chord to chord: above at the highest notes of chords whose stems
      // point down, below at the lowest of those whose stems point up.
      {"([ce][df])|", {"c:4&e:3 d:4&f:3 e~f |"}},
      {"([CE][DF])|", {"C:3&E:4 D:3&F:4 C~D |"}},
      {"(c[ce])|", {"c:4 c:4&e:3 c~e |"}},
      {"([ce]d)|", {"c:4&e:3 d:4 e~d |"}},
      {"([ce])|", {"c:4&e:3 e~e |"}},
      // A slur ends only at the note or chord its ')' follows.
      {"(c[ce]) z2 | ([ce]d)|", {"c:4 c:4&e:3 c~e z:3 | c:4&e:3 d:4 e~d |"}},
      {"(ab) c)|", {"a:4 b:4 a~b c:4 |"}},
  });
}

TEST(Slurs, OverALineEndOnBothStaves) {
  ExpectStaves({
      // To the staff's end as a tie runs, and on the next staff from its start.
      {"(G4 |\nA4) G4|]", {"G:2 | G~?", "A:2 ?~A G:2 |]"}},
      {"(AB(cd)|\nef)g|", {"A:4 B:4 c:4 d:4 c~d | A~?", "e:4 f:4 ?~f g:4 |"}},
      {"(AB|\nc(de)|", {"A:4 B:4 |", "c:4 d:4 e:4 d~e |"}},
      // Over one line end only: a slur still open at the end of the next
      // staff is not drawn, nor is one the tune never closes.
      {"(c|\nd|\ne)|", {"c:4 |", "d:4 |", "e:4 |"}},
      {"(c|\nd|", {"c:4 |", "d:4 |"}},
      // Continued lines are one staff.
      {"(c|\\\nd)|", {"c:4 | d:4 c~d |"}},
  });
}

// The points of the curve starting at `first` as (x, y).
std::vector<std::pair<int, int>> CurveAt(const NwStaff& staff, unsigned first) {
  std::vector<std::pair<int, int>> points;
  for (unsigned k = first; k < first + 3; ++k) {
    const NwObject* point = staff.object(k);
    if (point == nullptr || point->As<NwCurvePoint>() == nullptr) return points;
    points.emplace_back(point->x, point->y);
  }
  return points;
}

using Points = std::vector<std::pair<int, int>>;

TEST(Slurs, OverALineEndTheCurvesMeetTheStaffsEndAndStart) {
  const NwFile file = ConvertToFile("L:1/8\nK:C", "c2d2 e2f2|g2a2 (G4 |\nA4) G4|]");
  ASSERT_EQ(file.staves.size(), 2u);
  const NwStaff& first = file.staves[0];
  // After the staff's last object, the final bar line of the stretched staff,
  // from G (x 817, y 81, stem up) to where the staff's end is stretched to.
  ASSERT_EQ(first.objects.size(), 14u);
  ASSERT_NE(first.object(11)->As<NwBarLine>(), nullptr);
  EXPECT_EQ(first.object(11)->x, page::kFinalSingleBarX);
  EXPECT_EQ(CurveAt(first, 12), (Points{{817, 90}, {886, 96}, {page::kJustifiedRightEdge, 84}}));
  // On the next staff from before its first note (at x 102, y 168) to A.
  const NwStaff& second = file.staves[1];
  EXPECT_EQ(CurveAt(second, 4), (Points{{82, 177}, {92, 186}, {102, 177}}));
}

// The points of a slur over the staff's end follow the staff's last object:
// a tie to the staff's end still ends at that object, and the staff's lines
// still end after it.
TEST(Slurs, OverALineEndTheStaffEndsAtItsLastObjectStill) {
  const NwFile file = ConvertToFile("L:1/8\nK:C", "(A c3-|\nc4) d|");
  const NwStaff& first = file.staves[0];
  ASSERT_EQ(first.objects.size(), 11u);
  EXPECT_EQ(CurveAt(first, 5), (Points{{131, 63}, {152, 55}, {173, 66}}));  // c (stem down) to the bar line at 173
  EXPECT_EQ(CurveAt(first, 9), (Points{{102, 87}, {137, 94}, {173, 84}}));  // A (stem up) to the bar line
  EXPECT_EQ(first.end_x, 175);
}

TEST(Slurs, TheyOpenAtEachParenthesis) {
  struct Opening {
    const char* prefix;
    unsigned slurs;
  };
  const Opening cases[] = {{"", 0}, {"(", 1}, {"((", 2}, {"(.~(", 2}, {"(3", 0}, {".", 0}};
  for (const Opening& c : cases) EXPECT_EQ(SlurOpenings(Text(c.prefix)), c.slurs) << c.prefix;
  Text prefix(".(~(<");
  KeepSlurOpenings(prefix);
  EXPECT_EQ(prefix.view(), "((");
}

TEST(Slurs, TheOldestGivesWayWhenTooManyAreOpen) {
  StaffModes modes;
  for (unsigned note = 1; note <= kMaxOpenSlurs + 2; ++note) OpenSlurs(modes, note, kCurveBend, 1);
  ASSERT_EQ(modes.open_slur_count, kMaxOpenSlurs);
  EXPECT_EQ(modes.open_slurs.front().start, 3u);
  EXPECT_EQ(modes.open_slurs.back().start, kMaxOpenSlurs + 2);
}

TEST(Slurs, CarriedOverOneStaffEndOnly) {
  ScanState scan;
  StaffModes modes;
  OpenSlurs(modes, 5, -kCurveBend, 1);
  modes.open_slurs[modes.open_slur_count++] = {7, kCurveBend, true};  // carried into this staff
  CarrySlursOver(scan, modes);
  ASSERT_EQ(scan.carried_slur_count, 1);
  EXPECT_EQ(scan.carried_slurs[0].start, 5u);
  EXPECT_EQ(scan.carried_slurs[0].bend, -kCurveBend);
  EXPECT_TRUE(scan.carried_slurs[0].from_staff_before);
  StaffModes next;
  TakeCarriedSlurs(scan, next);
  ASSERT_EQ(next.open_slur_count, 1);
  EXPECT_EQ(next.open_slurs[0].start, 5u);
}

}  // namespace
}  // namespace stavix
