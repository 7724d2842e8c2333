#include "finish/tuplet_marks.h"

#include <gtest/gtest.h>

#include "core/object_record.h"
#include "support/conversion.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffState;

void PlaceNote(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, bool stem_down) {
  BuildObject(state, index, x, y, glyph::kNoteHead, kind::kNote,
              ObjectParameters().Set(offset::kValueCode, 4).Set(offset::kStemDown, stem_down ? 1 : 0));
  MutableSideAt(state, index)->note = 1;
}

// (3GAB and (3cde on staff 1, after the staff was stretched: the notes at
// 120, 149 and 178, the mark kept at index 5.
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
    SetFixedFlag(state, 5);
    PlaceNote(state, 6, 120, c.y, c.stem_down);
    PlaceNote(state, 7, 149, c.y, c.stem_down);
    PlaceNote(state, 8, 178, c.y, c.stem_down);
    PlaceTupletMark(state, 5, 3, 3, 8);
    const ObjectRecord& mark = ObjectAt(state, 5);
    ObjectRecord expected{1, 5};
    WriteWord(expected, offset::kX, c.mark_x);
    WriteWord(expected, offset::kY, c.mark_y);
    expected[offset::kGlyph] = glyph::kPlain;
    expected[offset::kKind] = kind::kText;
    expected[offset::kTextStyle] = text_style::kOriginRhythm;
    expected[offset::kCharacterCount] = 1;
    expected[offset::kCharacters] = '3';
    EXPECT_EQ(mark, expected);
  }
}

// Whole staves, unit note length an eighth. Marks with stems up lie
// 7 * value + 7 above the first note head, with stems down 5 less below it.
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
      {"(3G2A2B2", 2, 108, 53, '3'},
      {"(3c2d2e2", 2, 100, 95, '3'},
      {"(3G/A/B/", 2, 98, 39, '3'},
      {"(3c/d/e/", 2, 90, 109, '3'},
      // Fewer notes than the tuplet asks for: the last one found ends it.
      {"(3GA", 2, 88, 46, '3'},
      {"(5Gz|", 2, 88, 46, '5'},
      // A rest is one of the group, also its first: the mark takes the side of the first note.
      {"(3zAB", 2, 103, 43, '3'},
      {"(3zcd", 2, 95, 102, '3'},
      {"(3GzB", 2, 103, 46, '3'},
      // (p:q:r: the mark p over r notes.
      {"(3:2:2GAB", 2, 88, 46, '3'},
      {"(3::2GAB", 2, 88, 46, '3'},
      {"(3:2GAB", 2, 103, 46, '3'},
      {"(5::2GAB", 2, 88, 46, '5'},
      // The mark follows the stretched notes: G at 70, B moved to 512.
      {"(3GAB c|\nB|", 2, 295, 46, '3'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8", c.body);
    const NwObject& mark = *file.staves[0].object(c.slot);
    EXPECT_EQ(mark.kind(), kind::kText);
    EXPECT_EQ(mark.at(offset::kTextStyle), text_style::kOriginRhythm);
    EXPECT_EQ(mark.x(), c.x);
    EXPECT_EQ(mark.y(), c.y);
    EXPECT_EQ(mark.text(), std::string(1, c.digit));
  }
}

}  // namespace
}  // namespace stavix
