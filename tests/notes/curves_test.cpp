/*
 * Checks how PlaceCurve turns a tie or slur between two notes into three linked point objects on a
 * staff draft. Each test places the notes first, because the expected points follow from their x,
 * y and the start note's stem, then passes a counter holding the first index for the points.
 * Afterwards the stored points and the counter, which moves on by three, are compared with literal
 * values.
 */
#include "notes/curves.h"

#include <gtest/gtest.h>

#include <string>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::StaffState;

// A note head of staff 1 at (x, y), stem down or up.
void PlaceNoteHead(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, int position,
                   bool stem_down) {
  NwNote note;
  note.value_code = 4;
  note.staff_position = static_cast<std::int8_t>(position);
  note.stem_down = stem_down;
  PlaceObject(state.draft, index, MakeObject(x, y, glyph::kNoteHead, note));
}

// Takes the links in the order next, previous. A link of 0 means that the curve has no point on
// that side, so the first point has previous 0 and the last has next 0.
NwObject CurvePoint(std::uint16_t x, std::uint16_t y, ObjectIndex next, ObjectIndex previous, std::uint16_t top,
                    std::uint16_t bottom) {
  return MakeObject(x, y, glyph::kPlain, NwCurvePoint{next, previous, top, bottom});
}

TEST(PlaceCurve, TieBetweenTwoNotesOfTheSamePitch) {
  ConversionState state = StaffState();
  PlaceNoteHead(state, 5, 120, 72, 1, 1);
  PlaceNoteHead(state, 9, 149, 72, 1, 1);
  unsigned counter = 6;
  // With the stem down the ends lie 9 above the heads: 72 - 9 = 63. The middle point takes the
  // mean x, rounded down, (120 + 149) / 2 = 134, and lies 9 further out, 63 - 9 = 54. Every point
  // carries the same extent: top is the smallest y, bottom one more than the largest, 63 + 1 = 64.
  PlaceCurve(state.draft, 5, 9, counter);
  EXPECT_EQ(counter, 9u);
  EXPECT_EQ(ObjectAt(state.draft, 6), CurvePoint(120, 63, 7, 0, 54, 64));
  EXPECT_EQ(ObjectAt(state.draft, 7), CurvePoint(134, 54, 8, 6, 54, 64));
  EXPECT_EQ(ObjectAt(state.draft, 8), CurvePoint(149, 63, 0, 7, 54, 64));
}

TEST(PlaceCurve, SlurBendsAwayFromTheStartNotesStem) {
  ConversionState state = StaffState();
  PlaceNoteHead(state, 3, 100, 81, -2, 0);
  PlaceNoteHead(state, 4, 158, 75, 0, 1);  // its own stem plays no part
  unsigned counter = 5;
  // The start note's stem is up, so both ends go below their heads: 81 + 9 = 90 and 75 + 9 = 84.
  // The middle is (90 + 84) / 2 + 9 = 96, which makes bottom 97.
  PlaceCurve(state.draft, 3, 4, counter);
  EXPECT_EQ(counter, 8u);
  EXPECT_EQ(ObjectAt(state.draft, 5), CurvePoint(100, 90, 6, 0, 84, 97));
  EXPECT_EQ(ObjectAt(state.draft, 6), CurvePoint(129, 96, 7, 5, 84, 97));
  EXPECT_EQ(ObjectAt(state.draft, 7), CurvePoint(158, 84, 0, 6, 84, 97));
}

TEST(PlaceCurve, PointsOfSpecialCurves) {
  struct End {
    unsigned index;
    std::uint16_t x, y;
    bool stem_down;
  };
  struct Case {
    const char* name;
    End a, b;
    std::uint16_t x[3], y[3];
    std::uint16_t top, bottom;
  };
  // Sums wrap at 16 bits before they are halved. In "wrap below 0" the ends are 65512 and 63;
  // their sum 65575 wraps to 39, half is 19, and 19 - 9 gives 10. In the last case 65000 + 1000
  // wraps to 464, so the middle x is 232.
  const Case cases[] = {
      {"same x", {3, 200, 69, 1}, {4, 200, 81, 0}, {200, 200, 200}, {60, 57, 72}, 57, 73},
      {"same note", {3, 150, 72, 1}, {3, 150, 72, 1}, {150, 150, 150}, {63, 54, 63}, 54, 64},
      {"same note, stem up", {3, 150, 81, 0}, {3, 150, 81, 0}, {150, 150, 150}, {90, 99, 90}, 90, 100},
      {"equal positions", {3, 100, 78, 0}, {4, 161, 78, 0}, {100, 130, 161}, {87, 96, 87}, 87, 97},
      // A very high note: its y is below 0, a large unsigned value.
      {"wrap below 0", {3, 100, 65521, 1}, {4, 140, 72, 1}, {100, 120, 140}, {65512, 10, 63}, 10, 65513},
      {"x sum past 16 bits", {3, 65000, 72, 1}, {4, 1000, 72, 1}, {65000, 232, 1000}, {63, 54, 63}, 54, 64},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    PlaceNoteHead(state, c.a.index, c.a.x, c.a.y, 0, c.a.stem_down);
    // A curve from a note to itself has one head, which is placed once.
    if (c.b.index != c.a.index) PlaceNoteHead(state, c.b.index, c.b.x, c.b.y, 0, c.b.stem_down);
    unsigned counter = 10;
    PlaceCurve(state.draft, c.a.index, c.b.index, counter);
    EXPECT_EQ(counter, 13u) << c.name;
    for (unsigned k = 0; k < 3; ++k) {
      const NwObject& point = ObjectAt(state.draft, 10 + k);
      ASSERT_NE(point.As<NwCurvePoint>(), nullptr) << c.name;
      EXPECT_EQ(point.x, c.x[k]) << c.name << " point " << k + 1;
      EXPECT_EQ(point.y, c.y[k]) << c.name << " point " << k + 1;
      EXPECT_EQ(point.As<NwCurvePoint>()->top, c.top) << c.name << " point " << k + 1;
      EXPECT_EQ(point.As<NwCurvePoint>()->bottom, c.bottom) << c.name << " point " << k + 1;
    }
  }
}

TEST(PlaceCurve, PointsPastTheLastIndexAreCountedNotStored) {
  ConversionState state = StaffState();
  PlaceNoteHead(state, 3, 100, 72, 1, 1);
  PlaceNoteHead(state, 4, 140, 72, 1, 1);
  // Only the first two points get an index up to 255; the third would be 256, yet the counter
  // still ends at 254 + 3.
  unsigned counter = 254;
  PlaceCurve(state.draft, 3, 4, counter);
  EXPECT_EQ(counter, 257u);
  EXPECT_EQ(ObjectAt(state.draft, 254), CurvePoint(100, 63, 255, 0, 54, 64));
  EXPECT_EQ(ObjectAt(state.draft, 255), CurvePoint(120, 54, 0, 254, 54, 64));  // next 256: low byte 0
}

}  // namespace
}  // namespace stavix
