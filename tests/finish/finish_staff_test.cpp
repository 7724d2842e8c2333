#include "finish/finish_staff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;

// What the finishing pass leaves on a note head.
struct Head {
  unsigned index;
  std::uint8_t value;
  bool stem_down;
  std::uint8_t previous;
  std::uint8_t next;
  friend bool operator==(const Head&, const Head&) = default;
};

std::ostream& operator<<(std::ostream& out, const Head& h) {
  return out << "{" << h.index << ", value " << int{h.value} << (h.stem_down ? ", down" : ", up") << ", previous "
             << int{h.previous} << ", next " << int{h.next} << "}";
}

std::vector<Head> Heads(const NwStaff& staff) {
  std::vector<Head> heads;
  for (const testing::RecordView& object : testing::Records(staff)) {
    if (object.is_note_head()) {
      heads.push_back(
          {object.index(), object.value_code(), object.stem_down(), object.previous_beam(), object.next_beam()});
    }
  }
  return heads;
}

// Unit note length an eighth unless the case says otherwise; one short staff,
// so nothing is stretched.
TEST(FinishStaff, ChordsStemsAndBeams) {
  struct Case {
    const char* body;
    const char* header;
    std::vector<Head> heads;
  };
  const Case cases[] = {
      {"GAB cde|",
       "L:1/8",
       {{2, 4, false, 0, 3},
        {3, 4, false, 2, 4},
        {4, 4, false, 3, 0},
        {5, 4, true, 0, 6},
        {6, 4, true, 5, 7},
        {7, 4, true, 6, 0}}},
      {"[CEG]", "L:1/8", {{2, 3, false, 0, 0}, {3, 3, false, 0, 0}, {4, 4, false, 0, 0}}},
      {"[GBd]", "L:1/8", {{2, 4, true, 0, 0}, {3, 3, true, 0, 0}, {4, 3, true, 0, 0}}},
      {"[Bdf]", "L:1/4", {{2, 3, true, 0, 0}, {3, 3, true, 0, 0}, {4, 3, true, 0, 0}}},
      // A rest lies under the beam; a blank ends it.
      {"A/z/B/", "L:1/8", {{2, 5, false, 0, 4}, {4, 5, false, 2, 0}}},
      {"A/ z/ B/", "L:1/8", {{2, 5, false, 0, 0}, {4, 5, true, 0, 0}}},
      // Equal highest (lowest) positions: the lower index is high (low).
      {"[CcEc]", "L:1/8", {{2, 3, false, 0, 0}, {3, 4, false, 0, 0}, {4, 3, false, 0, 0}, {5, 3, false, 0, 0}}},
      {"[cGgG]", "L:1/8", {{2, 3, true, 0, 0}, {3, 4, true, 0, 0}, {4, 3, true, 0, 0}, {5, 3, true, 0, 0}}},
      // Ten notes at position 14 sum to 140: stems down, with no wrap-around.
      {"[b'b'b'b'b'b'b'b'b'b']",
       "L:1/8",
       {{2, 4, true, 0, 0},
        {3, 3, true, 0, 0},
        {4, 3, true, 0, 0},
        {5, 3, true, 0, 0},
        {6, 3, true, 0, 0},
        {7, 3, true, 0, 0},
        {8, 3, true, 0, 0},
        {9, 3, true, 0, 0},
        {10, 3, true, 0, 0},
        {11, 3, true, 0, 0}}},
      // A chord takes the length of its first note.
      {"[Gd2]", "L:1/8", {{2, 4, true, 0, 0}, {3, 3, true, 0, 0}}},
      // Halves and longer keep the value on every member.
      {"[C4E2]", "L:1/8", {{2, 2, false, 0, 0}, {3, 2, false, 0, 0}}},
      // A blank or a bar line after a chord ends its beam, as after a note.
      {"[CEG] B", "L:1/8", {{2, 3, false, 0, 0}, {3, 3, false, 0, 0}, {4, 4, false, 0, 0}, {5, 4, true, 0, 0}}},
      {"[CEG]|B", "L:1/8", {{2, 3, false, 0, 0}, {3, 3, false, 0, 0}, {4, 4, false, 0, 0}, {6, 4, true, 0, 0}}},
      {"G A [G,D] | B A",
       "L:1/8",
       {{2, 4, false, 0, 0},
        {3, 4, false, 0, 0},
        {4, 3, false, 0, 0},
        {5, 4, false, 0, 0},
        {7, 4, true, 0, 0},
        {8, 4, false, 0, 0}}},
      {"[CEG]B", "L:1/8", {{2, 3, false, 0, 0}, {3, 3, false, 0, 0}, {4, 4, false, 0, 5}, {5, 4, false, 4, 0}}},
      // A beam reaches into a chord at its first member, out of it at its last;
      // a chord member keeps its chord's stem.
      {"A[GBd]", "L:1/8", {{2, 4, false, 0, 3}, {3, 4, true, 2, 0}, {4, 3, true, 0, 0}, {5, 3, true, 0, 0}}},
      {"[dBG]A", "L:1/8", {{2, 3, true, 0, 0}, {3, 3, true, 0, 0}, {4, 4, true, 0, 5}, {5, 4, true, 4, 0}}},
      // Grace notes get no links and keep their stems.
      {"{AB}cd", "L:1/8", {{2, 3, false, 0, 0}, {3, 3, false, 0, 0}, {4, 4, true, 0, 5}, {5, 4, true, 4, 0}}},
      {"c{A}d", "L:1/8", {{2, 4, true, 0, 4}, {3, 3, false, 0, 0}, {4, 4, true, 2, 0}}},
      // A grace note that carries a chord's flag links on to the next note,
      // which finds no note with a beam before it.
      {"[c{A}]d", "L:1/8", {{2, 3, true, 0, 0}, {3, 4, true, 0, 4}, {4, 4, true, 0, 0}}},
      {"z z|", "L:1/8", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile(c.header, c.body);
    ASSERT_EQ(file.staves.size(), 1u);
    EXPECT_EQ(Heads(file.staves[0]), c.heads);
  }
}

TEST(FinishStaff, StaffWithoutNotesKeepsItsObjects) {
  const NwFile file = ConvertToFile("L:1/8", "z z|");
  const NwStaff& staff = file.staves[0];
  EXPECT_EQ(staff.objects.size(), 4u);
  for (unsigned k : {2u, 3u}) {
    const testing::RecordView rest = testing::RecordIn(staff, k);
    ASSERT_TRUE(rest.is_rest());
    EXPECT_EQ(rest.at(offset::kStemDown), 0);
    EXPECT_EQ(rest.previous_beam(), 0);
    EXPECT_EQ(rest.next_beam(), 0);
  }
}

struct Point {
  std::uint16_t x;
  std::uint16_t y;
  friend bool operator==(const Point&, const Point&) = default;
};

std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

struct Curve {
  unsigned first;  // index of the first point
  Point points[3];
  std::uint16_t top;
  std::uint16_t bottom;
};

void ExpectCurve(const NwStaff& staff, const Curve& curve) {
  SCOPED_TRACE("curve at " + std::to_string(curve.first));
  const unsigned f = curve.first;
  const unsigned links[3][2] = {{f + 1, 0}, {f + 2, f}, {0, f + 1}};
  for (unsigned k = 0; k < 3; ++k) {
    ASSERT_NE(staff.object(f + k), nullptr);
    const testing::RecordView point = testing::RecordIn(staff, f + k);
    EXPECT_EQ(point.kind(), kind::kCurvePoint);
    EXPECT_EQ((Point{point.x(), point.y()}), curve.points[k]) << k;
    EXPECT_EQ(point.at(offset::kCurveNext), links[k][0]);
    EXPECT_EQ(point.at(offset::kCurvePrevious), links[k][1]);
    EXPECT_EQ(ReadWord(point.bytes, offset::kCurveTop), curve.top);
    EXPECT_EQ(ReadWord(point.bytes, offset::kCurveBottom), curve.bottom);
  }
}

// A tie ends at the next note, else at the staff's last object; when that is
// a slot still kept for a tie curve, at the tied object itself.
TEST(FinishStaff, TieCurves) {
  struct Case {
    const char* body;
    std::vector<Curve> curves;
  };
  const Case cases[] = {
      // c at x 70 (y 72, stem down) tied to the final bar line at x 99 (y 75).
      {"c-|", {{3, {{70, 63}, {84, 55}, {99, 66}}, 55, 67}}},
      // A rest (y 75, no stem-down flag) tied to c at x 99.
      {"z-c", {{3, {{70, 84}, {84, 91}, {99, 81}}, 81, 92}}},
      {"c-", {{3, {{70, 63}, {70, 54}, {70, 63}}, 54, 64}}},
      {"a-z-", {{3, {{70, 48}, {70, 39}, {70, 48}}, 39, 49}, {7, {{99, 84}, {99, 93}, {99, 84}}, 84, 94}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8", c.body);
    for (const Curve& curve : c.curves) ExpectCurve(file.staves[0], curve);
  }
}

// Ties are built before the staff is stretched, so their points move with the notes.
TEST(FinishStaff, TiesStretchWithTheStaff) {
  // c at 70 and 99, bar lines at 128 and 181: 99 moves to 70 + 885 * 29 / 111.
  const NwFile file = ConvertToFile("L:1/8", "c-c|B|\nB|");
  const NwStaff& staff = file.staves[0];
  ExpectCurve(staff, {3, {{70, 63}, {181, 54}, {301, 63}}, 54, 64});
  EXPECT_EQ(staff.object(6)->x, 301);
  EXPECT_EQ(staff.object(9)->x, 958);
}

}  // namespace
}  // namespace stavix
