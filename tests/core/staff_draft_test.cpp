#include "core/staff_draft.h"

#include <gtest/gtest.h>

#include <string>

#include "abc/abc_input.h"
#include "convert/conversion_loop.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

TEST(StaffDraft, PlacingReplacesTheWholeObjectAndNotItsSideRecord) {
  StaffDraft draft;
  NwNote note;
  note.value_code = 4;
  note.staccato = true;
  PlaceObject(draft, 5, MakeObject(100, 100, glyph::kNoteHead, note));
  SetFixedFlag(draft, 5);
  PlaceObject(draft, 5, MakeObject(1, 2, glyph::kBarLine, NwBarLine{bar_style::kDouble}));
  EXPECT_EQ(ObjectAt(draft, 5), MakeObject(1, 2, glyph::kBarLine, NwBarLine{bar_style::kDouble}));
  EXPECT_EQ(SideAt(draft, 5).fixed, 1);
  // The indexes before it are held free: empty until something is placed there.
  EXPECT_EQ(ObjectAt(draft, 4), NwObject{});
  EXPECT_EQ(SideAt(draft, 4).fixed, 0);
}

TEST(StaffDraft, IndexesOutsideTheStaffStoreNothingAndReadAsEmpty) {
  StaffDraft draft;
  for (unsigned index = 1; index <= kMaxObjects; ++index) {
    PlaceObject(draft, index, MakeObject(9, 9, 3, NwClef{clef_type::kTreble}));
  }
  const auto before = draft.objects;
  for (unsigned index : {0u, 256u, 300u, 65535u}) {
    SCOPED_TRACE(index);
    PlaceObject(draft, index, MakeObject(1, 1, glyph::kBarLine, NwBarLine{bar_style::kDouble}));
    SetFixedFlag(draft, index);
    SetObjectX(draft, index, 77);
    EXPECT_EQ(MutableObjectAt(draft, index), nullptr);
    EXPECT_EQ(MutableSideAt(draft, index), nullptr);
    EXPECT_EQ(ObjectAt(draft, index), NwObject{});
    EXPECT_EQ(SideAt(draft, index).fixed, 0);
  }
  EXPECT_EQ(draft.objects, before);
  for (unsigned index = 1; index <= kMaxObjects; ++index) EXPECT_EQ(SideAt(draft, index).fixed, 0);
}

TEST(StaffDraft, EveryStaffStartsEmpty) {
  // Staff 1 fills indexes up to 13, with a bar line at 3; staff 2 has six
  // objects, and index 3 of its tuplet mark is still empty when "[1" looks
  // for the last bar line.
  const std::string body = "c|d-e|f ^g|\nc(3cd[1e\n";
  ConversionState state;
  MemorySource source(body);
  AbcReader reader(source);
  const ScannedBody scanned = ScanBody(state, reader);
  ASSERT_EQ(scanned.staves.size(), 2u);
  EXPECT_EQ(scanned.staves[0].objects.size(), 13u);
  // clef, c, tuplet mark, c, d, e, and the bracket of the ending the staff ends in
  EXPECT_EQ(scanned.staves[1].objects.size(), 9u);
  EXPECT_EQ(state.scan.ending_start_x, 70);  // no bar line on staff 2
}

}  // namespace
}  // namespace stavix
