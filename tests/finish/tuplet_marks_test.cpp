#include "finish/tuplet_marks.h"

#include <gtest/gtest.h>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffState;

// An eighth beamed to the note after it when `beam_next` is not 0.
void PlaceNote(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, bool stem_down,
               unsigned beam_next) {
  NwNote eighth;
  eighth.value_code = 4;
  eighth.stem_down = stem_down;
  eighth.next_beam = static_cast<ObjectIndex>(beam_next);
  PlaceObject(state.draft, index, MakeObject(x, y, glyph::kNoteHead, eighth));
  MutableSideAt(state.draft, index)->note = 1;
}

// (3GAB and (3cde on staff 1, beamed, after the staff was stretched: the notes
// at 120, 149 and 178, the mark kept at index 5.
TEST(TupletMark, MarkOverOrUnderTheMiddleNote) {
  struct Case {
    std::uint16_t y;
    bool stem_down;
    std::uint16_t mark_x;
    std::uint16_t mark_y;
  };
  const Case cases[] = {{81, false, 153, 46}, {72, true, 145, 102}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem_down ? "stems down" : "stems up");
    ConversionState state = StaffState();
    SetFixedFlag(state.draft, 5);
    PlaceNote(state, 6, 120, c.y, c.stem_down, 7);
    PlaceNote(state, 7, 149, c.y, c.stem_down, 8);
    PlaceNote(state, 8, 178, c.y, c.stem_down, 0);
    PlaceTupletMark(state.draft, StaffBaseline(state), 5, 3, 3, 8);
    EXPECT_EQ(ObjectAt(state.draft, 5),
              MakeObject(c.mark_x, c.mark_y, glyph::kPlain, MakeTextPiece(text_style::kOriginRhythm, "3")));
  }
}

// Whole staves, unit note length an eighth. Marks of beamed notes with stems
// up lie 7 * value + 7 above the first note head, with stems down 5 less below it.
TEST(TupletMark, PlacedFromTheFinishedStaff) {
  struct Case {
    const char* body;
    unsigned slot;
    std::uint16_t x;
    std::uint16_t y;
    char digit;
  };
  const Case cases[] = {
      {"(3GAB", 2, 103, 46, '3'},
      {"(3cde", 2, 95, 102, '3'},
      // The beam from B gives the tuplet B's stem, down.
      {"B(3GAB", 3, 124, 111, '3'},
      // The bar line is no note of the tuplet.
      {"(3GA|B", 2, 115, 46, '3'},
      // Each chord member is one note; the chord made C a quarter.
      {"(3[CE]D", 2, 88, 65, '3'},
      {"(3G/A/B/", 2, 98, 39, '3'},
      {"(3c/d/e/", 2, 90, 109, '3'},
      // Fewer notes than the tuplet asks for: the last one found ends it.
      {"(3GA", 2, 88, 46, '3'},
      // A rest is one of the group, also its first: the mark takes the side of the first note.
      {"(3zAB", 2, 103, 43, '3'},
      {"(3zcd", 2, 95, 102, '3'},
      {"(3GzB", 2, 103, 46, '3'},
      // (p:q:r: the mark p over r notes.
      {"(3:2:2GAB", 2, 88, 46, '3'},
      {"(3::2GAB", 2, 88, 46, '3'},
      {"(3:2GAB", 2, 103, 46, '3'},
      {"(5::2GAB", 2, 88, 46, '5'},
      // The mark follows the stretched notes: G at 70, B moved to 436.
      {"(3GAB|c|\nB|", 2, 257, 46, '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8", c.body);
    const testing::RecordView mark = testing::RecordIn(file.staves[0], c.slot);
    EXPECT_EQ(mark.kind(), kind::kText);
    EXPECT_EQ(mark.at(offset::kTextStyle), text_style::kOriginRhythm);
    EXPECT_EQ(mark.x(), c.x);
    EXPECT_EQ(mark.y(), c.y);
    EXPECT_EQ(mark.text(), std::string(1, c.digit));
  }
}

// Over unbeamed notes the mark stands above them all and their stems, and
// above the staff, centred over the group: over its middle it would stand on a stem.
TEST(TupletMark, OverUnbeamedNotesAboveTheStems) {
  struct Case {
    const char* body;
    std::uint16_t x;
    std::uint16_t y;
  };
  const Case cases[] = {
      // Stems up from G and A (20 above their heads), B's down: above A's stem.
      {"(3G2A2B2", 104, 47},
      // Stems down: above the heads, and above the staff's top line (63).
      {"(3c2d2e2", 104, 51},
      {"(3a2b2c'2", 104, 36},
      {"(3C2E2G2", 104, 50},
      // One note with a rest: it reaches no other note.
      {"(5Gz|", 84, 50},
      // An eighth before a quarter is beamed to nothing.
      {"(3zc2d", 101, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8", c.body);
    const testing::RecordView mark = testing::RecordIn(file.staves[0], 2);
    EXPECT_EQ(mark.kind(), kind::kText);
    EXPECT_EQ(mark.x(), c.x);
    EXPECT_EQ(mark.y(), c.y);
  }
}

}  // namespace
}  // namespace stavix
