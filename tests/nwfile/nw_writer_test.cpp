/*
 * Checks the bytes of an NW file, first as converted ABC tunes leave them and then as the writer
 * makes them from objects built by hand. The layout rests on 22-byte records: the header, a record
 * for each staff, then the objects staff by staff, so object n of the file, counted from 0, starts
 * at 22 x (1 + staves + n). Tune tests compare the raw output with the NwFile read back from it.
 * Writer tests hand an NwFile to WriteNwFile or NwFileBytes, some through sinks that record or
 * refuse writes. The last tests cover the limit of 255 objects in a staff.
 */
#include "nwfile/nw_writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nwfile/nw_reader.h"
#include "support/conversion.h"
#include "support/record_view.h"
#include "testing/memory_sink.h"

namespace stavix {
namespace {

// Puts the low byte first: bytes 44, 1 give 44 + 256 = 300. The result is unsigned, so a stored
// -10 would come back as 65526. Nothing checks the range; at + 1 must lie inside the vector.
std::uint16_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Takes ints so that the tables can mix numbers, characters and named constants without narrowing
// errors inside the braces. The cast keeps the low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

// A file of one staff holding the object, and the object's record in it.
std::vector<std::uint8_t> RecordOf(const NwObject& object, std::uint16_t baseline = 75) {
  NwFile file;
  file.staves.push_back({baseline, 960, {object}});
  const std::vector<std::uint8_t> bytes = NwFileBytes(file);
  // The object's record starts at 44, after the 22-byte header and the single 22-byte staff
  // record.
  return {bytes.begin() + 44, bytes.end()};
}

// Staves of exactly 10, 12 and 8 objects: clef, key signature and quarter notes.
constexpr const char* kThreeStavesHeader = "L:1/4\nK:C";
// With the clef and the key signature, which K:C gets too, 8, 10 and 6 notes make the 10, 12 and 8
// objects. The offsets and sizes in the tests below depend on these counts.
constexpr const char* kThreeStavesBody = "CDEF GABc\nCDEF GABc de\nCDEF GA";

TEST(NwFileOfATune, ObjectBlocksFollowTheStaffTable) {
  const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, kThreeStavesBody));
  const NwFile file = testing::ReadSuccessfulRun(run);
  // Fatal on a mismatch, because the checks below index the output directly, up to byte 727.
  ASSERT_EQ(run.output.size(), 748u);  // 22 x (1 + 3 + 30)
  EXPECT_EQ(run.output[0], 3);
  ASSERT_EQ(file.staves.size(), 3u);
  EXPECT_EQ(file.staves[0].objects.size(), 10u);
  EXPECT_EQ(file.staves[1].objects.size(), 12u);
  EXPECT_EQ(file.staves[2].objects.size(), 8u);
  // The blocks touch: staff 1 ends, and staff 2 begins, at 22 + 66 + 220 = 308.
  struct Record {
    std::size_t at;
    int staff;
    int index;
  };
  // The first and last record of each staff. Staff 1 starts at 22 x 4 = 88 and its tenth object is
  // at 88 + 9 x 22 = 286; staff 2 ends at 308 + 11 x 22 = 550, and staff 3 at 572 + 7 x 22 = 726.
  // The index starts again from 1 on each staff.
  for (const Record r : {Record{88, 1, 1}, Record{286, 1, 10}, Record{308, 2, 1}, Record{550, 2, 12}, Record{572, 3, 1},
                         Record{726, 3, 8}}) {
    EXPECT_EQ(run.output[r.at], r.staff) << "record at " << r.at;
    EXPECT_EQ(run.output[r.at + 1], r.index) << "record at " << r.at;
  }
}

TEST(NwFileOfATune, HeaderBytesAreFixedButTheStaffCount) {
  // An empty body gives no staves, so the two runs can differ in the first byte alone.
  for (const auto& [body, staves] : {std::pair{"", 0}, std::pair{kThreeStavesBody, 3}}) {
    const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, body));
    testing::ReadSuccessfulRun(run);
    ASSERT_GE(run.output.size(), 22u);
    const std::vector<std::uint8_t> header(run.output.begin(), run.output.begin() + 22);
    const std::vector<std::uint8_t> expected = {
        static_cast<std::uint8_t>(staves), 0, 0, 0, 0, 3, 3, 10, 200, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(header, expected) << staves << " staves";
  }
}

TEST(NwFileOfATune, StaffRecordsStackTheStaves) {
  const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, kThreeStavesBody));
  const NwFile file = testing::ReadSuccessfulRun(run);
  ASSERT_EQ(run.output.size(), 748u);
  struct Words {
    int baseline;
    int top;
    int bottom;
  };
  // Each staff stands 90 above the one before. Its top is the baseline + 18 and its bottom the
  // baseline - 24: for staff 2, 165 + 18 = 183 and 165 - 24 = 141.
  const Words words[] = {{75, 93, 51}, {165, 183, 141}, {255, 273, 231}};
  // k counts from 1 because record 0 is the header; staff k is therefore staves[k - 1].
  for (unsigned k = 1; k <= 3; ++k) {
    SCOPED_TRACE("staff record " + std::to_string(k));
    const std::vector<std::uint8_t> record(run.output.begin() + 22 * k, run.output.begin() + 22 * (k + 1));
    EXPECT_EQ(WordAt(record, 0), words[k - 1].baseline);
    EXPECT_EQ(WordAt(record, 2), words[k - 1].top);
    EXPECT_EQ(WordAt(record, 4), words[k - 1].bottom);
    EXPECT_EQ(record[6], 0);
    // The object count has a single byte here, which can hold no more than 255.
    EXPECT_EQ(record[7], file.staves[k - 1].objects.size());
    EXPECT_EQ(WordAt(record, 8), 20);
    // Each staff holds one bar (no bar line): it keeps its natural spacing and
    // ends just after its last object.
    EXPECT_EQ(WordAt(record, 10), file.staves[k - 1].objects.back().x + 2);
    for (std::size_t at = 12; at < kRecordSize; ++at) EXPECT_EQ(record[at], 0) << "byte " << at;
  }
}

// Keeps the size of every write, and the bytes.
class RecordingSink final : public OutputSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    // The size is noted before the bytes are passed on, so a write that the inner sink refuses
    // would be counted as well.
    writes_.push_back(bytes.size());
    return memory_.Write(bytes);
  }
  const std::vector<std::size_t>& writes() const { return writes_; }
  const std::vector<std::uint8_t>& bytes() const { return memory_.bytes(); }

 private:
  MemorySink memory_;
  std::vector<std::size_t> writes_;
};

TEST(NwWriter, WritesTheFileFrontToBackInItsThreeParts) {
  const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, kThreeStavesBody));
  const NwFile file = testing::ReadSuccessfulRun(run);
  RecordingSink sink;
  EXPECT_EQ(WriteNwFile(file, sink), std::nullopt);
  // One write for each part: the header, 3 staff records (66 bytes) and 30 objects (660 bytes).
  // Splitting or joining the writes would fail here even with the same bytes in the file.
  EXPECT_EQ(sink.writes(), (std::vector<std::size_t>{22, 66, 660}));
  EXPECT_EQ(sink.bytes(), run.output);
  EXPECT_EQ(NwFileBytes(file), run.output);
}

// Refuses the n-th write (from 1).
class FailingSink final : public OutputSink {
 public:
  explicit FailingSink(int failing_write) : failing_write_(failing_write) {}
  // The count goes up before the comparison, so the first call is number 1. Writes after the
  // refused one succeed again; the writer has to remember or return the first failure to give the
  // right part.
  bool Write(std::span<const std::uint8_t>) override { return ++writes_ != failing_write_; }

 private:
  int failing_write_;
  int writes_ = 0;
};

TEST(NwWriter, SaysWhichPartOfTheFileCouldNotBeWritten) {
  const NwFile file = testing::ConvertToFile(kThreeStavesHeader, kThreeStavesBody);
  // The write numbers match the order header, staff table, objects that the test above
  // establishes.
  const std::pair<int, NwFilePart> cases[] = {
      {1, NwFilePart::kHeader}, {2, NwFilePart::kStaffTable}, {3, NwFilePart::kObjects}};
  for (const auto& [write, part] : cases) {
    SCOPED_TRACE(write);
    FailingSink sink(write);
    EXPECT_EQ(WriteNwFile(file, sink), part);
  }
}

TEST(NwWriter, RecordsHoldTheirStaffTheirIndexAndWordsLowByteFirst) {
  NwFile file;
  // Two empty staves come first, so the staff byte must be 3 although the objects are the first in
  // the file.
  file.staves.resize(3, NwStaff{75, 960, {}});
  // Six default objects push the two under test to index 7 and 8, which tells the index byte apart
  // from a constant.
  file.staves[2].objects.resize(6);
  file.staves[2].objects.push_back(MakeObject(40, 255, glyph::kBarLine, NwBarLine{}));
  file.staves[2].objects.push_back(MakeObject(-10, 300, glyph::kPlain, NwLine{25, -10}));
  const std::vector<std::uint8_t> bytes = NwFileBytes(file);
  ASSERT_EQ(bytes.size(), 22u * (1 + 3 + 8));
  // The object records begin after 1 + 3 records, so the seventh object is record 4 + 6 = 10 and
  // the eighth is record 11. Of the bar line, just the staff, index, x and y are compared.
  const std::vector<std::uint8_t> bar(bytes.begin() + 22 * 10, bytes.begin() + 22 * 10 + 6);
  EXPECT_EQ(bar, Bytes({3, 7, 40, 0, 255, 0}));
  const std::vector<std::uint8_t> line(bytes.begin() + 22 * 11, bytes.begin() + 22 * 12);
  // Negative words are stored in two's complement: -10 is 65526, or 246 + 255 x 256, both for x
  // and for the line's second field. The y of 300 is 44 + 1 x 256.
  EXPECT_EQ(line,
            Bytes({3, 8, 246, 255, 44, 1, glyph::kPlain, kind::kLine, 25, 0, 246, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(NwWriter, EachKindHoldsItsFieldsWhereTheFormatPutsThem) {
  // The three notes set different fields, so that between them each flag's byte is seen both set
  // and clear. The beam numbers 7 and 9 differ to show a swap of the two bytes.
  NwNote note;
  note.value_code = 4;
  note.staff_position = -3;
  note.dots = 1;
  note.stem_down = true;
  note.previous_beam = 7;
  note.next_beam = 9;
  note.staccato = true;
  NwNote grace;
  grace.value_code = 3;
  grace.staff_position = 5;
  grace.grace = true;
  NwNote rest;
  rest.value_code = 2;
  rest.dots = 2;
  rest.rest = true;
  // The record holds the text's style, then its length, then the characters: 4, 5 and "Trad.",
  // with zeros after it.
  NwText text = MakeTextPiece(text_style::kComposer, "Trad.");
  struct Case {
    const char* name;
    NwObject object;
    std::vector<std::uint8_t> record_from_glyph;  // bytes 6 to 21
  };
  // Signed bytes also wrap: a key signature of -3 appears as 253, and an accidental of -1 as 255.
  // The curve point's 60 and 300 are words, 60, 0 and 44, 1, while its 5 and 3 take a byte each.
  const Case cases[] = {
      {"clef", MakeObject(40, 75, 2, NwClef{clef_type::kBass}),
       Bytes({2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"key signature", MakeObject(70, 75, glyph::kPlain, NwKeySignature{-3}),
       Bytes({157, 1, 253, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"time number", MakeObject(70, 75, 14, NwTimeNumber{}), Bytes({14, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"cut time", MakeObject(70, 75, glyph::kCutTime, NwTimeSymbol{true}),
       Bytes({20, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"bar line", MakeObject(70, 75, glyph::kBarLine, NwBarLine{bar_style::kRepeatClose}),
       Bytes({39, 4, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"note", MakeObject(70, 84, glyph::kNoteHead, note), Bytes({25, 5, 4, 253, 1, 1, 7, 9, 0, 0, 1, 0, 0, 0, 0, 0})},
      {"grace note", MakeObject(70, 60, glyph::kNoteHead, grace),
       Bytes({25, 5, 3, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0})},
      {"rest", MakeObject(70, 75, glyph::kRest, rest), Bytes({52, 5, 2, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"accidental", MakeObject(70, 84, glyph::kFlat, NwAccidental{-3, -1, true}),
       Bytes({44, 7, 253, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"text", MakeObject(900, 6, glyph::kPlain, text),
       Bytes({157, 9, 4, 5, 'T', 'r', 'a', 'd', '.', 0, 0, 0, 0, 0, 0, 0})},
      {"line", MakeObject(70, 38, glyph::kPlain, NwLine{-2, 300}),
       Bytes({157, 11, 254, 255, 44, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"curve point", MakeObject(70, 66, glyph::kPlain, NwCurvePoint{5, 3, 60, 300}),
       Bytes({157, 12, 1, 5, 3, 60, 0, 44, 1, 0, 0, 0, 0, 0, 0, 0})},
      {"symbol", MakeObject(70, 50, glyph::kRoll, NwSymbol{}),
       Bytes({136, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> record = RecordOf(c.object);
    ASSERT_EQ(record.size(), 22u);
    // Bytes 0 to 5, the staff, index, x and y, are left out; the test above covers them.
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 6, record.end()), c.record_from_glyph);
    // And the reader reads the same object back.
    NwFile file;
    file.staves.push_back({75, 960, {c.object}});
    std::string error;
    const std::optional<NwFile> read = ReadNwFile(NwFileBytes(file), error);
    ASSERT_TRUE(read.has_value()) << error;
    // Comparing whole files also covers the position and the staff's own fields, which the byte
    // table leaves out.
    EXPECT_EQ(*read, file);
  }
}

TEST(NwFileOfATune, TuneWithoutStavesIsTheHeaderAlone) {
  // The second body has lines but no music: words and a comment make no staff either.
  for (const char* body : {"", "W:words only\n%a comment"}) {
    SCOPED_TRACE(body);
    const MemoryRun run = testing::Convert(testing::Tune("T:Empty\nK:C", body));
    const NwFile file = testing::ReadSuccessfulRun(run);
    EXPECT_EQ(run.output.size(), 22u);
    EXPECT_TRUE(file.staves.empty());
    const std::string tail =
        "Writing main staff information...Done\nWriting individual staves...Done\nWriting objects...\n"
        "Done! File successfully written.\n";
    ASSERT_GE(run.console.size(), tail.size());
    // Just the end of the console text is compared, so what the conversion prints earlier may
    // change freely. The size check before it keeps the subtraction from wrapping around.
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
  }
}

// A chord is never broken onto two staves: one whose notes and ties take
// more objects than a staff holds stops the conversion.
TEST(NwFileOfATune, StaffOfMoreThan255ObjectsIsRefused) {
  // Builds one chord, such as "[c-c-c]" for 2 tied and 1 untied. It takes tied + untied slots for
  // the notes and 3 x tied for the ties.
  auto tied_chord = [](int tied, int untied) {  // every tie holds three slots
    std::string chord = "[";
    for (int k = 0; k < tied; ++k) chord += "c-";
    return chord + std::string(static_cast<std::size_t>(untied), 'c') + "]";
  };
  // The fullest staff that passes: 1 clef + 65 notes + 63 x 3 tie slots = 255. No key is given, so
  // there is no key signature to count.
  const NwFile file = testing::ConvertToFile("L:1/4", "c|\nc|\nc|\n" + tied_chord(63, 2));
  ASSERT_EQ(file.staves.size(), 4u);
  EXPECT_EQ(file.staves[3].objects.size(), 255u);  // the clef, 65 notes and 63 ties

  // One object too many, 1 + 66 + 189 = 256, and far too many, 1 + 126 + 378 = 505. The second
  // would also overrun a check that looks just one past the limit.
  for (const std::string& line : {tied_chord(63, 3), tied_chord(126, 0)}) {
    const MemoryRun run = testing::Convert(testing::Tune("L:1/4", "c|\nc|\nc|\n" + line));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output_left);
    EXPECT_EQ(testing::LastLine(run), "Writing objects...Too many objects in staff #4");
  }
}

// A line of more objects than a staff holds is broken onto staves that hold it.
TEST(NwFileOfATune, LongLineIsBrokenOntoStavesThatHoldIt) {
  std::string tied_notes;
  for (int k = 0; k < 127; ++k) tied_notes += "c-";
  // 255 plain notes and the clef make 256 objects, one more than fits. The tied notes pass the
  // limit with far fewer notes, since their ties take slots as well.
  for (const std::string& line : {std::string(255, 'c'), tied_notes}) {
    const MemoryRun run = testing::Convert(testing::Tune("L:1/4", "c|\nc|\nc|\n" + line));
    EXPECT_EQ(run.status, 0);
    std::string error;
    const std::optional<NwFile> page = ReadNwFile(run.output, error);
    ASSERT_TRUE(page) << error;
    // The three short lines take a staff each, so more than four staves means the long line was
    // really broken.
    EXPECT_GT(page->staves.size(), 4u);
    for (const NwStaff& staff : page->staves) EXPECT_LE(staff.objects.size(), kMaxObjects);
  }
}

}  // namespace
}  // namespace stavix
