/*
 * Checks how objects are stored in the working arrays while a tune is converted: a 22-byte record
 * for each object and, beside it, a side record of flags that BuildObject leaves alone. Indexes
 * run from 1 to kMaxObjects, and other indexes must be harmless to read or write. The last test
 * runs ConversionLoop over two staves, which share these arrays, to show that nothing of the first
 * is left for the second.
 */
#include "core/object_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "convert/conversion_loop.h"
#include "convert/nw_layout.h"
#include "core/console.h"
#include "support/conversion.h"
#include "testing/memory_sink.h"

namespace stavix {
namespace {

TEST(ObjectRecord, BuilderWritesStaffIndexAndWordsLowByteFirst) {
  ConversionState state = testing::StaffState(3, 3);
  BuildObject(state, 7, 40, 255, glyph::kBarLine, kind::kBarLine);
  const std::vector<std::uint8_t> start(ObjectAt(state, 7).begin(), ObjectAt(state, 7).begin() + 6);
  EXPECT_EQ(start, (std::vector<std::uint8_t>{3, 7, 40, 0, 255, 0}));

  // 0xFFF6 is 65526, the unsigned form of -10, stored as 246 then 255; 300 is 1 x 256 + 44, stored
  // as 44 then 1.
  BuildObject(state, 8, 0xFFF6, 300, glyph::kPlain, kind::kLine,
              ObjectParameters().SetWord(offset::kDx, 25).SetWord(offset::kDy, -10));
  const ObjectRecord& line = ObjectAt(state, 8);
  EXPECT_EQ(line[2], 246);  // x -10 in two's complement
  EXPECT_EQ(line[3], 255);
  EXPECT_EQ(line[4], 44);  // 300
  EXPECT_EQ(line[5], 1);
  EXPECT_EQ(line[6], glyph::kPlain);
  EXPECT_EQ(line[7], kind::kLine);
  EXPECT_EQ(line[8], 25);
  EXPECT_EQ(line[9], 0);
  EXPECT_EQ(line[10], 246);
  EXPECT_EQ(line[11], 255);
}

TEST(ObjectRecord, BuilderReplacesTheWholeRecordAndNotTheSideRecord) {
  ConversionState state = testing::StaffState(1, 1);
  ObjectParameters full;
  // Fills the whole parameter area, so a byte that the second BuildObject failed to clear would
  // show up as 0xAA.
  for (int at = 8; at < 22; ++at) full.Set(at, 0xAA);
  BuildObject(state, 5, 100, 100, glyph::kNoteHead, kind::kNote, full);
  SetFixedFlag(state, 5);
  state.scan.current_staff = 2;
  BuildObject(state, 5, 1, 2, glyph::kBarLine, kind::kBarLine, ObjectParameters().Set(offset::kBarStyle, 1));
  // The bytes not listed are zero. The first is 2 because the builder takes the staff from
  // current_staff at the time of the call.
  const ObjectRecord expected = {2, 5, 1, 0, 2, 0, glyph::kBarLine, kind::kBarLine, 1};
  EXPECT_EQ(ObjectAt(state, 5), expected);
  EXPECT_EQ(SideAt(state, 5).fixed, 1);
}

TEST(ObjectRecord, IndexesOutsideTheArrayStoreNothingAndReadAsZero) {
  ConversionState state = testing::StaffState(1, 1);
  for (unsigned index = 1; index <= kMaxObjects; ++index) BuildObject(state, index, 9, 9, 3, kind::kClef);
  std::vector<ObjectRecord> before(state.arrays.objects.get(), state.arrays.objects.get() + kMaxObjects + 1);
  // Cut to one byte, 256, 300 and 65535 would become 0, 44 and 255, so a range check made after
  // such a cut would let the last two overwrite real records.
  for (unsigned index : {0u, 256u, 300u, 65535u}) {
    SCOPED_TRACE(index);
    BuildObject(state, index, 1, 1, glyph::kBarLine, kind::kBarLine, ObjectParameters().Set(8, 1));
    SetFixedFlag(state, index);
    SetObjectX(state, index, 77);
    EXPECT_EQ(MutableObjectAt(state, index), nullptr);
    EXPECT_EQ(MutableSideAt(state, index), nullptr);
    EXPECT_EQ(ObjectAt(state, index), ObjectRecord{});
    EXPECT_EQ(SideAt(state, index).fixed, 0);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), state.arrays.objects.get()));
  for (unsigned index = 1; index <= kMaxObjects; ++index) EXPECT_EQ(SideAt(state, index).fixed, 0);
}

bool IsClear(const SideRecord& side) {
  return side.space_follows == 0 && side.beam_state == 0 && side.tie_start == 0 && side.note == 0 &&
         side.chord_member == 0 && side.fixed == 0 && side.tuplet_count == 0;
}

TEST(ObjectRecord, EveryStaffStartsWithClearedRecords) {
  // Staff 1 fills slots up to 13, with a bar line at 3; staff 2 has six objects,
  // and the slot 3 of its tuplet mark is still empty when "[1" looks for the last bar line.
  const std::string body = "c|d-e|f ^g|\nc(3cd[1e\n";
  ConversionState state;
  state.header.staff_count = 2;
  AllocateWorkingArrays(state);
  for (unsigned k = 1; k <= 2; ++k) StaffRecordOf(state, k) = MakeStaffRecord(k);
  MemorySource source(body);
  AbcReader reader(source);
  MemorySink sink;
  StringConsole console;
  ConversionLoop(state, reader, sink, console);

  ASSERT_EQ(state.scan.current_staff, 2);
  EXPECT_EQ(StaffRecordOf(state, 1)[7], 13);
  const unsigned count = StaffRecordOf(state, 2)[7];
  EXPECT_EQ(count, 6u);  // clef, c, tuplet mark, c, d, e
  EXPECT_EQ(state.scan.ending_start_x, 70);  // no bar line on staff 2
  // Slots 7 to 13 were filled by staff 1, so they are the ones that show whether the arrays were
  // cleared between staves.
  for (unsigned index = count + 1; index <= kMaxObjects; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ObjectAt(state, index), ObjectRecord{});
    EXPECT_TRUE(IsClear(SideAt(state, index)));
  }
}

}  // namespace
}  // namespace stavix
