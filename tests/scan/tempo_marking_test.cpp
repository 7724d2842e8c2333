#include "scan/tempo_marking.h"

#include <gtest/gtest.h>

#include <string>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::Convert;
using testing::ConvertToFile;
using testing::LastLine;
using testing::StaffState;
using testing::Tune;

constexpr const char* kBadNoteValue = "Tempo must use half, quarter, eighth, or sixteenth notes.";

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The header's Q: field shown on the first staff: the tempo note at index 2,
// its text at 3, and the tune's note "B" and bar line after them.
TEST(TempoMarking, HeaderTempoFields) {
  struct Case {
    const char* header;
    std::uint8_t glyph;  // 0: the run stops with `message`
    const char* text;
    std::uint16_t note_x;  // x of the "B" after the marking
    const char* message;
  };
  const Case cases[] = {
      {"Q:1/4=120", 57, "=120", 70, nullptr},
      {"Q:1/4=120\nL:1/8", 57, "=120", 70, nullptr},
      {"Q:120", 59, "=120", 70, nullptr},
      {"L:1/4\nQ:120", 57, "=120", 70, nullptr},
      {"L:1/8\nQ:C=100", 59, "=100", 99, nullptr},
      {"L:1/4\nQ:C=100", 57, "=100", 104, nullptr},
      {"L:1/8\nQ:C2=100", 57, "=100", 104, nullptr},
      {"Q:1/2=60", 79, "=60", 70, nullptr},
      {"Q:1/16=200", 61, "=200", 70, nullptr},
      {"Q:3/8=80", 59, "=80", 70, nullptr},
      {"Q:=120", 59, "=120", 70, nullptr},
      // The empty length part replaces L: for the beat; the notes keep quarters.
      {"L:1/4\nQ:=120", 59, "=120", 70, nullptr},
      {"Q: 1/4 = 120", 57, "= 120", 70, nullptr},
      {"Q:1234567890", 59, "=123456789", 70, nullptr},
      {"Q:1/1=60", 0, nullptr, 0, kBadNoteValue},
      {"Q:1/32=300", 0, nullptr, 0, kBadNoteValue},
      {"Q:c=120", 0, nullptr, 0, kBadNoteValue},
      {"Q:1/3=90", 0, nullptr, 0, kBadNoteValue},
      {"Q:1/4=", 0, nullptr, 0, "Invalid tempo: \"1/4=\""},
      {"Q:=", 0, nullptr, 0, "Invalid tempo: \"=\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const MemoryRun run = Convert(Tune(c.header, "B|"));
    if (c.message != nullptr) {
      EXPECT_EQ(run.status, 1);
      EXPECT_FALSE(run.output_left);
      EXPECT_TRUE(EndsWith(LastLine(run), c.message)) << LastLine(run);
      continue;
    }
    const NwFile file = testing::ReadSuccessfulRun(run);
    ASSERT_EQ(file.staves.size(), 1u);
    const NwStaff& staff = file.staves[0];
    ASSERT_EQ(staff.objects.size(), 5u);
    const testing::RecordView note = testing::RecordIn(staff, 2);
    EXPECT_EQ(note.kind(), kind::kSymbol);
    EXPECT_EQ(note.glyph(), c.glyph);
    const testing::RecordView text = testing::RecordIn(staff, 3);
    EXPECT_EQ(text.kind(), kind::kText);
    EXPECT_EQ(text.text(), c.text);
    const testing::RecordView music = testing::RecordIn(staff, 4);
    EXPECT_TRUE(music.is_note_head());
    EXPECT_EQ(music.x(), c.note_x);
  }
}

TEST(TempoMarking, PlacesNoteAndTextAboveTheStaff) {
  ConversionState state = StaffState(2);
  state.header.tempo_field = Text("1/4=120");
  unsigned counter = 2;
  PlaceTempoMarking(state, counter);
  EXPECT_EQ(counter, 4u);
  const std::uint16_t baseline = 90 * 2 - 15;
  EXPECT_EQ(ObjectX(state.draft, 2), 25);
  EXPECT_EQ(ObjectY(state.draft, 2), baseline - 40);
  EXPECT_EQ(ObjectKind(state.draft, 2), kind::kSymbol);
  EXPECT_EQ(testing::RecordAt(state, 2).at(offset::kGlyph), 57);
  for (int at = 8; at < 22; ++at) EXPECT_EQ(testing::RecordAt(state, 2).at(at), 0) << at;
  EXPECT_EQ(ObjectX(state.draft, 3), 35);
  EXPECT_EQ(ObjectY(state.draft, 3), baseline - 46);
  EXPECT_EQ(testing::RecordAt(state, 3).at(offset::kTextStyle), text_style::kAnnotation);
  EXPECT_EQ(testing::RecordAt(state, 3).at(offset::kCharacterCount), 4);
  EXPECT_TRUE(SideAt(state.draft, 2).fixed);
  EXPECT_TRUE(SideAt(state.draft, 3).fixed);
  EXPECT_EQ(state.scan.x_cursor, 70);  // only a note letter moves the music on
}

// A tempo note letter takes the slot the note was placed in; the flags the
// note had there are gone, and the slots kept for a tie are given back.
TEST(TempoMarking, NoteLetterGivesItsSlotToTheTempoNote) {
  for (const char* field : {"C=100", "C-=100"}) {
    SCOPED_TRACE(field);
    ConversionState state = StaffState();
    state.header.tempo_field = Text(field);
    unsigned counter = 2;
    PlaceTempoMarking(state, counter);
    EXPECT_EQ(counter, 4u);
    EXPECT_EQ(ObjectKind(state.draft, 2), kind::kSymbol);
    EXPECT_EQ(testing::RecordAt(state, 2).at(offset::kGlyph), 59);
    EXPECT_EQ(ObjectX(state.draft, 2), 25);
    EXPECT_EQ(ObjectY(state.draft, 2), 75 - 40);
    EXPECT_EQ(ObjectKind(state.draft, 3), kind::kText);
    EXPECT_EQ(ObjectX(state.draft, 3), 35);
    const SideRecord& side = SideAt(state.draft, 2);
    EXPECT_EQ(side.fixed, 1);
    EXPECT_EQ(side.note, 0);
    EXPECT_EQ(static_cast<int>(side.beam_state), 0);
    EXPECT_EQ(side.tie_start, 0);
    EXPECT_EQ(state.scan.x_cursor, 70 + 29);
  }
}

TEST(TempoMarking, TiedTempoNoteLeavesNoEmptyObjects) {
  const NwFile file = ConvertToFile("L:1/8\nQ:C-=100", "cd");
  const NwStaff& staff = file.staves[0];
  ASSERT_EQ(staff.objects.size(), 5u);
  EXPECT_EQ(staff.object(2)->glyph, 59);
  EXPECT_EQ(testing::RecordIn(staff, 3).text(), "=100");
  EXPECT_EQ(staff.object(4)->x, 99);
  // The tempo note is no note for the beams of the music.
  EXPECT_EQ(testing::RecordIn(staff, 4).previous_beam(), 0);
  EXPECT_EQ(testing::RecordIn(staff, 4).next_beam(), 5);
}

// The length part stands in for L: only while the beat is read.
TEST(TempoMarking, LengthFieldIsPutBack) {
  const NwFile file = ConvertToFile("Q:1/4=120", "B|\nM:6/8\nB|");
  ASSERT_EQ(file.staves.size(), 2u);
  EXPECT_EQ(testing::RecordIn(file.staves[0], 4).value_code(), 4);
  const testing::RecordView note = testing::RecordIn(file.staves[1], 4);  // after the time signature
  ASSERT_TRUE(note.is_note_head());
  EXPECT_EQ(note.value_code(), 4);
}

TEST(TempoMarking, InlineTempoMarksTheNextStaff) {
  const NwFile file = ConvertToFile("L:1/8", "B|\nQ:1/2 = 60\nB|");
  ASSERT_EQ(file.staves.size(), 2u);
  EXPECT_EQ(file.staves[0].objects.size(), 3u);
  const NwStaff& staff = file.staves[1];
  ASSERT_EQ(staff.objects.size(), 5u);
  EXPECT_EQ(staff.object(2)->glyph, 79);
  EXPECT_EQ(staff.object(2)->y, 165 - 40);
  EXPECT_EQ(testing::RecordIn(staff, 3).text(), "=60");
  EXPECT_EQ(staff.object(3)->y, 165 - 46);
}

}  // namespace
}  // namespace stavix
