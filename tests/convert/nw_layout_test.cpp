/*
 * Converts short tunes in memory and checks the bytes that come out: a 22-byte header, a 22-byte
 * record for each staff, then each staff's block of 22-byte object records. Most tests run
 * testing::Convert and compare raw offsets with the staves decoded by testing::ReadSuccessfulRun.
 * Others call ConvertTune directly with a sink of their own, which logs the steps or fails on
 * demand, because the order of output cannot be seen in a finished file.
 */
#include "convert/nw_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/converter.h"
#include "core/fatal_error.h"
#include "support/conversion.h"
#include "testing/memory_sink.h"

namespace stavix {
namespace {

// Staves of exactly 10, 12 and 8 objects: clef, key signature and quarter notes.
constexpr const char* kThreeStavesHeader = "L:1/4\nK:C";
// With clef and key signature added, the 8, 10 and 6 notes give 10, 12 and 8 objects. The offsets
// and counts expected below follow from this text.
constexpr const char* kThreeStavesBody = "CDEF GABc\nCDEF GABc de\nCDEF GA";

TEST(NwLayout, ObjectBlocksFollowTheStaffTable) {
  const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, kThreeStavesBody));
  const NwFile file = testing::ReadSuccessfulRun(run);
  ASSERT_EQ(run.output.size(), 748u);  // 22 x (1 + 3 + 30)
  EXPECT_EQ(run.output[0], 3);
  ASSERT_EQ(file.staves.size(), 3u);
  EXPECT_EQ(file.staves[0].object_count(), 10);
  EXPECT_EQ(file.staves[1].object_count(), 12);
  EXPECT_EQ(file.staves[2].object_count(), 8);
  // The blocks touch: staff 1 ends, and staff 2 begins, at 22 + 66 + 220 = 308.
  struct Record {
    std::size_t at;
    int staff;
    int index;
  };
  // Object i of a staff sits at the block's start + 22 x (i - 1), so the last one of staff 2 is at
  // 308 + 22 x 11 = 550. Checking the first and last record of a block exposes a shift at either
  // end.
  for (const Record r : {Record{88, 1, 1}, Record{286, 1, 10}, Record{308, 2, 1}, Record{550, 2, 12},
                         Record{572, 3, 1}, Record{726, 3, 8}}) {
    EXPECT_EQ(run.output[r.at], r.staff) << "record at " << r.at;
    EXPECT_EQ(run.output[r.at + 1], r.index) << "record at " << r.at;
  }
}

TEST(NwLayout, HeaderBytesAreFixedButTheStaffCount) {
  // std::pair turns the literal "" into a const char*, which gives both pairs the one type a
  // braced list needs.
  for (const auto& [body, staves] : {std::pair{"", 0}, std::pair{kThreeStavesBody, 3}}) {
    const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, body));
    testing::ReadSuccessfulRun(run);
    ASSERT_GE(run.output.size(), 22u);
    const std::vector<std::uint8_t> header(run.output.begin(), run.output.begin() + 22);
    const std::vector<std::uint8_t> expected = {static_cast<std::uint8_t>(staves), 0, 0, 0, 0, 3, 3, 10, 200, 0, 1,
                                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(header, expected) << staves << " staves";
  }
}

TEST(NwLayout, StaffRecordsStackTheStaves) {
  const MemoryRun run = testing::Convert(testing::Tune(kThreeStavesHeader, kThreeStavesBody));
  const NwFile file = testing::ReadSuccessfulRun(run);
  ASSERT_EQ(run.output.size(), 748u);
  struct Words {
    int baseline;
    int top;
    int bottom;
  };
  // Staves lie 90 apart: the baseline is 75 + 90 x (k - 1), the top is 18 more and the bottom 24
  // less, so staff 2 gives 165, 183 and 141.
  const Words words[] = {{75, 93, 51}, {165, 183, 141}, {255, 273, 231}};
  for (unsigned k = 1; k <= 3; ++k) {
    SCOPED_TRACE("staff record " + std::to_string(k));
    StaffRecord record{};
    // The header fills the first 22 bytes, so the record of staff k, counted from 1, begins at 22
    // x k.
    std::copy_n(run.output.begin() + 22 * k, kRecordSize, record.begin());
    EXPECT_EQ(ReadWord(record, 0), words[k - 1].baseline);
    EXPECT_EQ(ReadWord(record, 2), words[k - 1].top);
    EXPECT_EQ(ReadWord(record, 4), words[k - 1].bottom);
    EXPECT_EQ(record[6], 0);
    EXPECT_EQ(ReadWord(record, 8), 20);
    // Each staff holds one bar (no bar line): it keeps its natural spacing and
    // ends just after its last object.
    EXPECT_EQ(ReadWord(record, 10), file.staves[k - 1].objects.back().x() + 2);
    for (std::size_t at = 12; at < kRecordSize; ++at) EXPECT_EQ(record[at], 0) << "byte " << at;
  }
  // As the staff table pass fills them, before any object is counted.
  for (unsigned k = 1; k <= 3; ++k) {
    // The object count in byte 7 and the staff's end in word 10 are provisional here, 0 and 960;
    // the finished file holds the real count and the fitted end.
    const StaffRecord made = MakeStaffRecord(k);
    EXPECT_EQ(ReadWord(made, 0), words[k - 1].baseline);
    EXPECT_EQ(made[7], 0);
    EXPECT_EQ(ReadWord(made, 10), 960);
  }
}

// Keeps the order of every write and move, and the bytes in memory.
class RecordingSink final : public OutputSink {
 public:
  struct Step {
    std::string what;  // "write" or "seek"
    std::size_t at;
    std::size_t size;
    bool operator==(const Step&) const = default;
  };

  bool Write(std::span<const std::uint8_t> bytes) override {
    // Logged before the position advances, so a step carries the offset where its bytes start.
    steps_.push_back({"write", position_, bytes.size()});
    position_ += bytes.size();
    return memory_.Write(bytes);
  }
  bool SeekTo(std::uint64_t offset) override {
    position_ = static_cast<std::size_t>(offset);
    steps_.push_back({"seek", position_, 0});
    return memory_.SeekTo(offset);
  }
  const std::vector<Step>& steps() const { return steps_; }
  const std::vector<std::uint8_t>& bytes() const { return memory_.bytes(); }

 private:
  MemorySink memory_;
  std::vector<Step> steps_;
  std::size_t position_ = 0;
};

// Lets GoogleTest print readable steps when the comparison fails. It must stay in the namespace of
// RecordingSink to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const RecordingSink::Step& step) {
  return out << step.what << " at " << step.at << " size " << step.size;
}

TEST(NwLayout, StaffTableIsReservedThenRewritten) {
  const std::string abc = testing::Tune(kThreeStavesHeader, kThreeStavesBody);
  MemorySource source(abc);
  AbcReader reader(source);
  RecordingSink sink;
  StringConsole console;
  ConversionState state;
  state.header.reference_number = 1;
  ConvertTune(state, reader, sink, console);

  using Step = RecordingSink::Step;
  // The first write of the table holds its 66 bytes free, so the object blocks can start at 88.
  // After the last block the sink moves back to 22, and the second write, of the same size, ends
  // at 88 without touching the objects.
  const std::vector<Step> expected = {{"write", 0, 22},   {"write", 22, 66},  {"write", 88, 220}, {"write", 308, 264},
                                      {"write", 572, 176}, {"seek", 22, 0},   {"write", 22, 66}};
  EXPECT_EQ(sink.steps(), expected);
  ASSERT_EQ(sink.bytes().size(), 748u);
  const std::uint8_t counts[] = {10, 12, 8};
  for (unsigned k = 1; k <= 3; ++k) EXPECT_EQ(sink.bytes()[22 * k + 7], counts[k - 1]) << "staff " << k;
  EXPECT_EQ(state.arrays.staff_table, nullptr);  // the working arrays are freed
  EXPECT_EQ(state.arrays.objects, nullptr);
  EXPECT_EQ(state.arrays.side_records, nullptr);
  EXPECT_TRUE(console.text().ends_with(
      "Writing main staff information...Done\nWriting individual staves...Done\nWriting objects...Done\n"));
}

// Refuses the n-th write (from 1), or the move back to the staff table.
class FailingSink final : public OutputSink {
 public:
  FailingSink(int failing_write, bool failing_seek) : failing_write_(failing_write), failing_seek_(failing_seek) {}
  // The counter goes up before the comparison, so writes count from 1 and a failing_write of 0
  // refuses none.
  bool Write(std::span<const std::uint8_t>) override { return ++writes_ != failing_write_; }
  bool SeekTo(std::uint64_t) override { return !failing_seek_; }

 private:
  int failing_write_;
  bool failing_seek_;
  int writes_ = 0;
};

TEST(NwLayout, FailedWritesStopTheConversion) {
  struct Case {
    const char* name;
    int failing_write;
    bool failing_seek;
    const char* message;
  };
  // With three staves, write 1 is the header, 2 the placeholder, 3 to 5 the object blocks and 6
  // the final table. Another number of staves would shift the last one.
  const Case cases[] = {
      {"header", 1, false, "Error writing to .NW file."},
      {"placeholder of the staff table", 2, false, "Error writing to file!"},
      {"object block of staff 2", 4, false, "Error writing to file!"},
      {"move back to the staff table", 0, true, "Error writing to file!"},
      {"staff table", 6, false, "Error writing to file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string abc = testing::Tune(kThreeStavesHeader, kThreeStavesBody);
    MemorySource source(abc);
    AbcReader reader(source);
    FailingSink sink(c.failing_write, c.failing_seek);
    StringConsole console;
    ConversionState state;
    state.header.reference_number = 1;
    try {
      ConvertTune(state, reader, sink, console);
      ADD_FAILURE() << "no fatal exit";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message, c.message);
    }
  }
}

TEST(NwLayout, TuneWithoutStavesIsTheHeaderAlone) {
  for (const char* body : {"", "W:words only\n%a comment"}) {
    SCOPED_TRACE(body);
    const MemoryRun run = testing::Convert(testing::Tune("T:Empty\nK:C", body));
    const NwFile file = testing::ReadSuccessfulRun(run);
    EXPECT_EQ(run.output.size(), 22u);
    EXPECT_EQ(file.staff_count(), 0);
    const std::string tail =
        "Writing main staff information...Done\nWriting individual staves...Done\nWriting objects...\n"
        "Done! File successfully written.\n";
    // Keeps the unsigned subtraction below from wrapping when the console text is shorter than the
    // tail.
    ASSERT_GE(run.console.size(), tail.size());
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
  }
}

TEST(NwLayout, StaffOfMoreThan255ObjectsIsRefused) {
  // 255 is the largest count that one byte of the staff record can hold. The three short lines put
  // the long one on staff 4, so the number in the error message is tested too.
  const std::string notes_255(254, 'c');  // with the clef: 255 objects
  const NwFile file = testing::ConvertToFile("L:1/4", "c|\nc|\nc|\n" + notes_255);
  ASSERT_EQ(file.staves.size(), 4u);
  EXPECT_EQ(file.staves[3].object_count(), 255);

  std::string tied_notes;  // 1 + 127 x 4 objects: every tie holds three slots
  for (int k = 0; k < 127; ++k) tied_notes += "c-";
  // With the clef, the first line makes 256 objects, one too many. The second has only 127 notes
  // but reaches 509 objects, so it is refused for the slots its ties hold.
  for (const std::string& line : {std::string(255, 'c'), tied_notes}) {
    const MemoryRun run = testing::Convert(testing::Tune("L:1/4", "c|\nc|\nc|\n" + line));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output_left);
    EXPECT_EQ(testing::LastLine(run), "Writing objects...Too many objects in staff #4");
  }
}

}  // namespace
}  // namespace stavix
