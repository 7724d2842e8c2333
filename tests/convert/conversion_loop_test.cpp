#include "convert/conversion_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/conversion.h"

namespace stavix {
namespace {

constexpr int kNoKey = 100;

// What the staff start of a staff shows, and its first note.
struct StaffStart {
  int clef_glyph;
  int key;                       // sharps, or kNoKey
  std::vector<int> time_glyphs;  // the time signature objects
  int tempo_glyph;               // the tempo note, 0 when there is none
  int value_code;                // of the first note head
  int position;                  // of the first note head

  bool operator==(const StaffStart&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StaffStart& s) {
  out << "{clef " << s.clef_glyph << ", key " << s.key << ", time";
  for (int g : s.time_glyphs) out << ' ' << g;
  return out << ", tempo " << s.tempo_glyph << ", value " << s.value_code << ", position " << s.position << "}";
}

StaffStart StartOf(const NwStaff& staff) {
  StaffStart start{-1, kNoKey, {}, 0, -1, 0};
  bool note_found = false;
  for (const NwObject& object : staff.objects) {
    switch (object.kind()) {
      case kind::kClef: start.clef_glyph = object.glyph(); break;
      case kind::kKeySignature: start.key = static_cast<std::int8_t>(object.at(8)); break;
      case kind::kTimeNumber:
      case kind::kTimeSymbol: start.time_glyphs.push_back(object.glyph()); break;
      case kind::kSymbol:
        if (object.x() == 25) start.tempo_glyph = object.glyph();
        break;
      default: break;
    }
    if (object.is_note_head() && !note_found) {
      note_found = true;
      start.value_code = object.value_code();
      start.position = object.staff_position();
    }
  }
  return start;
}

TEST(ConversionLoop, InlineFieldLinesChangeTheStavesAfterThem) {
  struct Case {
    const char* name;
    const char* header;
    const char* body;
    std::vector<StaffStart> staves;
  };
  const Case cases[] = {
      {"K: the first staff keeps the header key",
       "K:G",
       "c|\nK:D\nc|\nc|",
       {{3, 1, {}, 0, 4, 1}, {3, 2, {}, 0, 4, 1}, {3, 2, {}, 0, 4, 1}}},
      {"L: derives the unit length again",
       "L:1/8\nK:C",
       "cc|\nL:1/16\ncc|",
       {{3, 0, {}, 0, 4, 1}, {3, 0, {}, 0, 5, 1}}},
      {"M: shows a time signature again and keeps the unit length of the header",
       "M:6/8\nK:C",
       "c|\nc|\nM:2/4\nc|\nc|",
       {{3, 0, {14, 16}, 0, 4, 1}, {3, 0, {}, 0, 4, 1}, {3, 0, {10, 12}, 0, 4, 1}, {3, 0, {}, 0, 4, 1}}},
      {"M: before the first note derives the unit length",
       "K:C",
       "M:2/4\nc|\nM:4/4\nc|",
       {{3, 0, {10, 12}, 0, 5, 1}, {3, 0, {12, 12}, 0, 5, 1}}},
      {"m: in lower case is a meter line, not a staff",
       "K:C",
       "m:3/4\nabc|\ndef|",
       {{3, 0, {11, 12}, 0, 4, 6}, {3, 0, {}, 0, 4, 2}}},
      {"S: changes the clef",
       "K:C",
       "c|\nS:bass\nc|\nS: alto\nc|\nS:treble\nc|",
       {{3, 0, {}, 0, 4, 1}, {2, 0, {}, 0, 4, -1}, {0, 0, {}, 0, 4, 0}, {3, 0, {}, 0, 4, 1}}},
      {"Q: marks the next staff only",
       "K:C",
       "c|\nQ:1/4=120\nc|\nc|",
       {{3, 0, {}, 0, 4, 1}, {3, 0, {}, 57, 4, 1}, {3, 0, {}, 0, 4, 1}}},
      {"k: in lower case is a key line", "K:C", "c|\nk:A\nc|", {{3, 0, {}, 0, 4, 1}, {3, 3, {}, 0, 4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NwFile file = testing::ConvertToFile(c.header, c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) {
      EXPECT_EQ(StartOf(file.staves[k]), c.staves[k]) << "staff " << k + 1;
    }
  }
}

std::vector<int> NotePositions(const NwStaff& staff) {
  std::vector<int> positions;
  for (const NwObject& object : staff.objects) {
    if (object.is_note_head()) positions.push_back(object.staff_position());
  }
  return positions;
}

TEST(ConversionLoop, EveryMusicLineIsOneStaffAndNoOtherLineIs) {
  struct Case {
    const char* body;
    std::vector<std::vector<int>> staves;  // note positions of each staff
  };
  const Case cases[] = {
      {"abc|\nW:words\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      {"abc|\nw:la la la\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      {"m:3/4\nabc|\ndef|\n\nga|", {{6, 7, 1}, {2, 3, 4}}},
      {"%first part\nabc|\nT:Part two\nP:B\nr:remark\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      {"abc|\nd:|", {{6, 7, 1}, {2}}},
      {"abc|\nX:2\ndef|", {{6, 7, 1}}},
      {"W:words only\nT:and a title", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = testing::ConvertToFile("K:C", c.body);
    EXPECT_EQ(file.staff_count(), c.staves.size());
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) {
      EXPECT_EQ(NotePositions(file.staves[k]), c.staves[k]) << "staff " << k + 1;
    }
  }
}

TEST(ConversionLoop, EndingLeftOpenAtTheEndOfALineIsDropped) {
  // "|1" opens an ending that no bar closes on its line: the next staff's bar draws no bracket.
  const NwFile file = testing::ConvertToFile("L:1/4\nK:C", "c|1d\nc|d");
  ASSERT_EQ(file.staves.size(), 2u);
  for (const NwObject& object : file.staves[1].objects) {
    EXPECT_NE(object.kind(), kind::kLine);
    EXPECT_NE(object.kind(), kind::kText);
  }
  EXPECT_EQ(file.staves[1].object_count(), 5);  // clef, key signature, c, bar line, d
}

TEST(ConversionLoop, LengthFieldWithoutANoteValueStopsTheConversion) {
  struct Case {
    const char* header;
    const char* body;
    const char* field;
  };
  const Case cases[] = {
      {"L:1/3\nK:C", "abc|", "1/3"},
      {"L:1/\nK:C", "abc|", "1/"},
      {"L:c\nK:C", "abc|", "c"},
      {"K:C", "abc|\nL: 1/ 6\ndef|", "1/6"},  // an inline field line loses its blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const MemoryRun run = testing::Convert(testing::Tune(c.header, c.body));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output_left);
    EXPECT_EQ(testing::LastLine(run), std::string("Writing objects...Invalid note length: \"") + c.field + "\"");
  }
}

}  // namespace
}  // namespace stavix
