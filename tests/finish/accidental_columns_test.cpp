/*
 * Converts short ABC tunes and checks which column each accidental of a chord gets. Accidentals
 * near in pitch must not share a column, and the highest stays at the notes. A table of chords
 * goes through one helper; the stretched staff is measured directly.
 */
#include "finish/accidental_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

// Positions count staff steps from B at 0, so F below is -3 and c is 1; column 0 shares the note
// heads' x.
struct PlacedAccidental {
  int position;
  int columns_left;  // how many accidental widths left of the chord's notes
  friend bool operator==(const PlacedAccidental&, const PlacedAccidental&) = default;
};

std::ostream& operator<<(std::ostream& out, const PlacedAccidental& a) {
  return out << "{" << a.position << ", " << a.columns_left << "}";
}

// The accidentals of the staff's first chord, in staff order, and how far
// left of the chord each stands.
std::vector<PlacedAccidental> ChordAccidentals(const std::string& body) {
  const NwFile file = testing::ConvertToFile("L:1/8\nK:C", body);
  const NwStaff& staff = file.staves.at(0);
  int chord_x = -1;
  std::vector<PlacedAccidental> accidentals;
  for (const testing::RecordView& o : testing::Records(staff)) {
    // The first head fixes chord_x; until then it is -1, which no accidental at a positive x can
    // match.
    if (o.is_note_head() && chord_x < 0) chord_x = o.signed_x();
    if (o.kind() == kind::kAccidental && o.signed_x() <= chord_x && chord_x - o.signed_x() < 4 * kAccidentalWidth) {
      // The division below rounds down, so an accidental off its column by less than a width would
      // otherwise pass.
      EXPECT_EQ((chord_x - o.signed_x()) % kAccidentalWidth, 0) << body;
      accidentals.push_back(
          {static_cast<std::int8_t>(o.at(offset::kAccidentalPosition)), (chord_x - o.signed_x()) / kAccidentalWidth});
    }
  }
  return accidentals;
}

TEST(AccidentalColumns, AccidentalsOfAChordStandApart) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<PlacedAccidental> accidentals;  // in the order written
  };
  // Four steps apart still collide, five do not. In [=F=A=c=e], e at 3 takes column 0, c at 1
  // column 1, A at -1 column 2, and F, six steps below e, column 0 again.
  const Case cases[] = {
      {"three sharps a third apart: three columns", "[^F^A^c]2 d|", {{-3, 2}, {-1, 1}, {1, 0}}},
      {"a sixth apart they do not touch", "[^F^d]2 d|", {{-3, 0}, {2, 0}}},
      {"a fifth apart the lower one moves", "[^F^c]2 d|", {{-3, 1}, {1, 0}}},
      {"columns alternate when the outer ones stand far apart", "[^c^g^c']2 d|", {{1, 0}, {5, 1}, {8, 0}}},
      {"written in any order, the highest stays next to the notes", "[^c'^c^g]2 d|", {{8, 0}, {1, 0}, {5, 1}}},
      {"naturals and flats alike", "[=F=A=c=e]2 d|", {{-3, 0}, {-1, 2}, {1, 1}, {3, 0}}},
      {"one accidental in a chord stays at its note", "[C^EG]2 d|", {{-4, 0}}},
      {"a single note's accidental stays at its note", "^c2 d|", {{1, 0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChordAccidentals(c.body), c.accidentals) << c.what;
  }
}

// On a stretched staff the columns are set from the chord's final place.
TEST(AccidentalColumns, ColumnsOnAStretchedStaff) {
  const NwFile file = testing::ConvertToFile("L:1/8\nK:C", "ab [_B_d]2|\ncd|");
  std::vector<int> xs;
  int chord_x = 0;
  for (const testing::RecordView& o : testing::Records(file.staves[0])) {
    if (o.kind() == kind::kAccidental) xs.push_back(o.signed_x());
    // Only the chord's B has position 0. An offset scaled with the staff would no longer be
    // exactly one width.
    if (o.is_note_head() && o.staff_position() == 0) chord_x = o.signed_x();
  }
  EXPECT_EQ(xs, (std::vector<int>{chord_x - kAccidentalWidth, chord_x}));
}

}  // namespace
}  // namespace stavix
