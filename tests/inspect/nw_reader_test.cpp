/*
 * Builds a small valid NW file in memory, byte by byte, and checks how the reader accepts it and
 * how the checker words its complaints about damaged copies. The layout is a run of 22-byte
 * records: the header, one staff record, then the staff's objects, numbered from 1. SoundFile
 * assembles these from Object and MakeStaffRecord. One test reads the result back through the
 * named accessors. The other damages a fresh copy for each case and looks for the expected text
 * among the problems that CheckNwFile returns.
 */
#include "nwfile/nw_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/nw_layout.h"

namespace stavix {
namespace {

// Record offset of the object `index` (from 1) of the only staff.
constexpr std::size_t ObjectAtOffset(unsigned index) { return 22 * (1 + 1 + index - 1); }

// Stores the low byte first: 970 (0x3CA) becomes 0xCA, then 0x03. Nothing is bounds-checked, so at
// + 1 must lie inside the vector.
void WriteWordAt(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

ObjectRecord Object(unsigned index, int x, int y, std::uint8_t glyph_code, std::uint8_t object_kind,
                    std::initializer_list<std::pair<int, std::uint8_t>> parameters = {}) {
  // Zeroed first, so a link that is not given reads as 0, meaning no neighbour, and the bytes
  // behind a text piece's characters stay empty as the checker demands.
  ObjectRecord record{};
  record[offset::kStaff] = 1;
  record[offset::kIndex] = static_cast<std::uint8_t>(index);
  WriteWord(record, offset::kX, x);
  WriteWord(record, offset::kY, y);
  record[offset::kGlyph] = glyph_code;
  record[offset::kKind] = object_kind;
  // Written last, so a parameter overrides a field set above if it names the same offset.
  for (const auto& [at, value] : parameters) record[static_cast<std::size_t>(at)] = value;
  return record;
}

// One staff: clef, two beamed eighths, a text piece and a curve of three points.
std::vector<std::uint8_t> SoundFile() {
  // Links are given at both ends: 2 and 3 name each other as beam neighbours, and the curve runs
  // 5, 6, 7 and back. The damage cases rely on breaking just one end.
  const ObjectRecord objects[] = {
      Object(1, 40, 75, 3, kind::kClef),
      Object(2, 70, 72, glyph::kNoteHead, kind::kNote, {{offset::kValueCode, 4}, {offset::kNextBeam, 3}}),
      Object(3, 99, 72, glyph::kNoteHead, kind::kNote, {{offset::kValueCode, 4}, {offset::kPreviousBeam, 2}}),
      Object(4, 70, 30, glyph::kPlain, kind::kText, {{offset::kTextStyle, 1}, {offset::kCharacterCount, 2},
                                                      {offset::kCharacters, 'D'}, {offset::kCharacters + 1, '7'}}),
      Object(5, 70, 60, glyph::kPlain, kind::kCurvePoint, {{8, 1}, {offset::kCurveNext, 6}}),
      Object(6, 85, 55, glyph::kPlain, kind::kCurvePoint,
             {{8, 1}, {offset::kCurveNext, 7}, {offset::kCurvePrevious, 5}}),
      Object(7, 99, 60, glyph::kPlain, kind::kCurvePoint, {{8, 1}, {offset::kCurvePrevious, 6}}),
  };
  std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 0, 3, 3, 10, 200, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  StaffRecord staff = MakeStaffRecord(1);
  // The object count must match the records appended below. With 7 the file takes 22 * (1 + 1 + 7)
  // = 198 bytes, and one byte more or less is reported.
  staff[7] = 7;
  bytes.insert(bytes.end(), staff.begin(), staff.end());
  for (const ObjectRecord& object : objects) bytes.insert(bytes.end(), object.begin(), object.end());
  return bytes;
}

TEST(NwReader, ReadsASoundFileByName) {
  const std::vector<std::uint8_t> bytes = SoundFile();
  EXPECT_TRUE(CheckNwFile(bytes).empty());
  std::string error;
  const std::optional<NwFile> file = ReadNwFile(bytes, error);
  // Stops the test here on failure, since the optional is dereferenced below.
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(file->staff_count(), 1);
  ASSERT_EQ(file->staves.size(), 1u);
  const NwStaff& staff = file->staves[0];
  EXPECT_EQ(staff.baseline(), 75);
  EXPECT_EQ(staff.end_x(), 960);
  ASSERT_EQ(staff.objects.size(), 7u);
  EXPECT_TRUE(staff.object(2)->is_note_head());
  EXPECT_EQ(staff.object(2)->next_beam(), 3);
  EXPECT_EQ(staff.object(3)->x(), 99);
  EXPECT_EQ(staff.object(4)->text(), "D7");
  // One past the last object gives a null pointer, so callers can test a link's target before
  // following it.
  EXPECT_EQ(staff.object(8), nullptr);
}

TEST(NwReader, ReportsEveryBrokenRule) {
  // The damage function edits the bytes in place; report is a substring to be found, not the whole
  // message.
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* report;
  };
  // Object 3 starts at 22 * 4 = 88, so writing 88 + 1 changes its index byte. A broken link is
  // reported at the object whose link gets no answer: clearing the previous beam of object 3 is
  // reported for object 2.
  const Case cases[] = {
      {"shorter than the header", [](auto& b) { b.resize(10); }, "shorter than its 22-byte header"},
      {"a foreign header", [](auto& b) { b[5] = 4; }, "not an NW file"},
      {"a table without room", [](auto& b) { b[0] = 40; }, "truncated NW file"},
      {"a missing byte", [](auto& b) { b.pop_back(); }, "truncated NW file"},
      {"a staff record cut short", [](auto& b) { b.resize(30); },
       "truncated NW file: 30 bytes cannot hold the table of 1 staff"},
      {"a byte too many", [](auto& b) { b.push_back(0); }, "oversized NW file"},
      {"more objects announced", [](auto& b) { b[22 + 7] = 8; }, "truncated NW file"},
      {"a wrong baseline", [](auto& b) { b[22] = 76; }, "staff 1: record word at 0 is 76, expected 75"},
      {"a wrong staff end", [](auto& b) { WriteWordAt(b, 22 + 10, 970); }, "staff end x 970 is not 960"},
      {"a wrong staff byte", [](auto& b) { b[ObjectAtOffset(3)] = 2; }, "staff 1 object 3: staff byte is 2"},
      {"a wrong index byte", [](auto& b) { b[ObjectAtOffset(3) + 1] = 4; }, "staff 1 object 3: index byte is 4"},
      {"an unknown glyph", [](auto& b) { b[ObjectAtOffset(1) + 6] = 9; }, "unknown kind 0 with glyph 9"},
      {"a beam that does not link back", [](auto& b) { b[ObjectAtOffset(3) + offset::kPreviousBeam] = 0; },
       "staff 1 object 2: next beam link 3 does not link back"},
      {"a beam to a text", [](auto& b) { b[ObjectAtOffset(3) + offset::kNextBeam] = 4; },
       "staff 1 object 3: next beam link 4 does not link back"},
      {"a curve that does not link back", [](auto& b) { b[ObjectAtOffset(7) + offset::kCurvePrevious] = 5; },
       "staff 1 object 6: next curve point 7 does not link back"},
      {"a curve beyond the staff", [](auto& b) { b[ObjectAtOffset(5) + offset::kCurvePrevious] = 9; },
       "staff 1 object 5: previous curve point 9 does not link back"},
      {"a text piece of 13 characters", [](auto& b) { b[ObjectAtOffset(4) + offset::kCharacterCount] = 13; },
       "staff 1 object 4: text piece of 13 characters"},
      {"bytes after the characters", [](auto& b) { b[ObjectAtOffset(4) + 21] = 'x'; },
       "staff 1 object 4: text piece has bytes after its characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case so that damage does not add up.
    std::vector<std::uint8_t> bytes = SoundFile();
    c.damage(bytes);
    const std::vector<std::string> problems = CheckNwFile(bytes);
    ASSERT_FALSE(problems.empty());
    bool found = false;
    // Searches the whole list, because one changed byte can break several rules and the expected
    // report need not come first.
    for (const std::string& problem : problems) found = found || problem.find(c.report) != std::string::npos;
    EXPECT_TRUE(found) << "first report: " << problems.front();
  }
  // Twelve is the longest text piece accepted, the neighbour of the refused 13 above. Only two of
  // the twelve characters are set, so zero bytes within the count are accepted too.
  std::vector<std::uint8_t> twelve = SoundFile();
  twelve[ObjectAtOffset(4) + offset::kCharacterCount] = 12;
  EXPECT_TRUE(CheckNwFile(twelve).empty());
}

}  // namespace
}  // namespace stavix
