/*
 * Checks the reader against bytes made by the writer: a sound page must come back equal and
 * without reports, and each damaged copy must draw its expected report. The page is small but
 * holds beam links, curve links and a text piece, so that the link and text rules have something
 * to break. Records are 22 bytes long, in the order header, staff record, objects, and the damage
 * is aimed by offsets worked out from that.
 */
#include "nwfile/nw_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "nwfile/nw_writer.h"
#include "nwfile/record_layout.h"

namespace stavix {
namespace {

// Record offset of the object `index` (from 1) of the only staff.
constexpr std::size_t ObjectAtOffset(unsigned index) { return 22 * (1 + 1 + index - 1); }

// Low byte first: 970 is 0x03CA and is stored as CA 03. The value must fit in 16 bits, as higher
// bits are lost.
void WriteWordAt(std::vector<std::uint8_t>& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Links are object indices counted from 1; 0 means no neighbour on that side.
NwNote Eighth(ObjectIndex previous, ObjectIndex next) {
  NwNote note;
  note.value_code = 4;
  note.previous_beam = previous;
  note.next_beam = next;
  return note;
}

// One staff: clef, two beamed eighths, a text piece and a curve of three points.
NwFile SoundPage() {
  // The links depend on the order of this list: the clef is object 1, the notes 2 and 3, the text
  // 4 and the curve points 5 to 7. Inserting an object means renumbering the links here and the
  // offsets in the damage cases.
  NwFile file;
  file.staves.push_back({75,
                         960,
                         {MakeObject(40, 75, 3, NwClef{}), MakeObject(70, 72, glyph::kNoteHead, Eighth(0, 3)),
                          MakeObject(99, 72, glyph::kNoteHead, Eighth(2, 0)),
                          MakeObject(70, 30, glyph::kPlain, MakeTextPiece(text_style::kAnnotation, "D7")),
                          MakeObject(70, 60, glyph::kPlain, NwCurvePoint{6, 0, 55, 61}),
                          MakeObject(85, 55, glyph::kPlain, NwCurvePoint{7, 5, 55, 61}),
                          MakeObject(99, 60, glyph::kPlain, NwCurvePoint{0, 6, 55, 61})}});
  return file;
}

std::vector<std::uint8_t> SoundFile() { return NwFileBytes(SoundPage()); }

TEST(NwReader, ReadsASoundFileByName) {
  const std::vector<std::uint8_t> bytes = SoundFile();
  EXPECT_TRUE(CheckNwFile(bytes).empty());
  std::string error;
  const std::optional<NwFile> file = ReadNwFile(bytes, error);
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(*file, SoundPage());
  ASSERT_EQ(file->staves.size(), 1u);
  const NwStaff& staff = file->staves[0];
  EXPECT_EQ(staff.baseline, 75);
  EXPECT_EQ(staff.end_x, 960);
  ASSERT_EQ(staff.objects.size(), 7u);
  EXPECT_TRUE(staff.object(2)->IsNoteHead());
  EXPECT_EQ(staff.object(2)->As<NwNote>()->next_beam, 3);
  EXPECT_EQ(staff.object(3)->x, 99);
  EXPECT_EQ(staff.object(4)->As<NwText>()->view(), "D7");
  // Seven objects are numbered 1 to 7, so index 8 is past the end and gives null.
  EXPECT_EQ(staff.object(8), nullptr);
}

TEST(NwReader, ReportsEveryBrokenRule) {
  struct Case {
    const char* name;
    // Changes the bytes of a fresh sound file in place.
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* report;
  };
  // A report names the object that holds the unanswered link, which need not be the damaged one.
  // Clearing the previous link of object 3, at 22 * 4 = 88 plus the field offset, is reported for
  // object 2, whose next link still says 3. Cutting to 30 bytes leaves the header and only 8 of
  // the staff record's 22 bytes.
  const Case cases[] = {
      {"shorter than the header", [](auto& b) { b.resize(10); }, "shorter than its 22-byte header"},
      {"a foreign header", [](auto& b) { b[5] = 4; }, "not an NW file"},
      {"a table without room", [](auto& b) { b[0] = 40; }, "truncated NW file"},
      {"a missing byte", [](auto& b) { b.pop_back(); }, "truncated NW file"},
      {"a staff record cut short", [](auto& b) { b.resize(30); },
       "truncated NW file: 30 bytes cannot hold the table of 1 staff"},
      {"a byte too many", [](auto& b) { b.push_back(0); }, "oversized NW file"},
      {"more objects announced", [](auto& b) { b[22 + 7] = 8; }, "truncated NW file"},
      {"a baseline above the first staff's place", [](auto& b) { b[22] = 74; },
       "staff 1: record word at 0 is 74, expected at least 75"},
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
    std::vector<std::uint8_t> bytes = SoundFile();
    c.damage(bytes);
    const std::vector<std::string> problems = CheckNwFile(bytes);
    // Ends the test if nothing was reported, since front() below needs at least one entry.
    ASSERT_FALSE(problems.empty());
    // One damaged byte may break several rules, so the expected text may stand in any of the
    // reports.
    bool found = false;
    for (const std::string& problem : problems) found = found || problem.find(c.report) != std::string::npos;
    EXPECT_TRUE(found) << "first report: " << problems.front();
  }
  // Twelve is the largest count accepted, next to the refused 13 above. The text is still "D7", so
  // the zero bytes behind it now count as characters and draw no report.
  std::vector<std::uint8_t> twelve = SoundFile();
  twelve[ObjectAtOffset(4) + offset::kCharacterCount] = 12;
  EXPECT_TRUE(CheckNwFile(twelve).empty());
}

}  // namespace
}  // namespace stavix
