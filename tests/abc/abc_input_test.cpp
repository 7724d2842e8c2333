/*
 * Runs a buffered line reader over bytes in memory and compares the lines, the end of input and
 * the byte offsets with tables of expected values. Most tests repeat each row with every size in
 * kBufferSizes, because the result must not depend on where a refill falls. Each round builds its
 * own source and reader, since reading moves both on. The rewind test takes an offset between two
 * lines and expects the same lines again after going back to it.
 */
#include "abc/abc_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal_error.h"

namespace stavix {
namespace {

// Tiny buffers make every line, and every CR LF pair, cross a refill.
constexpr std::size_t kBufferSizes[] = {1, 2, 3, 4, 5, 6, 7, 64 * 1024};

// The end is asked for before each read, because a read past the end yields an empty line that
// looks like a real one. Each line is copied into a string of its own before the next read.
std::vector<std::string> ReadAllLines(AbcReader& reader) {
  std::vector<std::string> lines;
  while (!AtEndOfInput(reader)) lines.emplace_back(ReadLine(reader));
  return lines;
}

TEST(AbcInput, LinesOfEveryLineEnding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::vector<std::string> four = {"X:1", "K:G", "", "abc|"};
  // In the mixed row CR LF is one line end but LF CR is two, which gives the empty third line.
  // Literals are split after \x1A because a hex escape takes in every hex digit that follows, such
  // as the b of the next line.
  const Case cases[] = {
      {"CR LF", "X:1\r\nK:G\r\n\r\nabc|\r\n", four},
      {"LF", "X:1\nK:G\n\nabc|\n", four},
      {"CR", "X:1\rK:G\r\rabc|\r", four},
      {"mixed", "X:1\r\nK:G\n\rabc|\r", four},
      {"no line end after the last line", "X:1\nK:G\n\nabc|", four},
      {"CR CR LF is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"empty line at the end", "a\n\n", {"a", ""}},
      {"empty input", "", {}},
      {"Ctrl-Z after a line",
       "a\n\x1A"
       "b\n",
       {"a"}},
      {"Ctrl-Z inside a line",
       "a\nb\x1A"
       "c\nd\n",
       {"a", "b"}},
      {"Ctrl-Z first",
       "\x1A"
       "abc\n",
       {}},
      {"a tab and a byte above 127 are characters", "\ta\xE9\n", {"\ta\xE9"}},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer_size : kBufferSizes) {
      SCOPED_TRACE(::testing::Message() << c.name << ", buffer " << buffer_size);
      MemorySource source(c.bytes);
      AbcReader reader(source, buffer_size);
      EXPECT_EQ(ReadAllLines(reader), c.lines);
      // Past the end every read yields an empty line, and the end stays the end.
      EXPECT_EQ(ReadLine(reader), "");
      EXPECT_EQ(ReadLine(reader), "");
      EXPECT_TRUE(AtEndOfInput(reader));
    }
  }
}

TEST(AbcInput, LongLinesAreReadWhole) {
  struct Case {
    std::size_t length;
    const char* line_end;
  };
  // 255 and 256 lie on either side of what one byte can count. 70000 is more than the largest
  // buffer of 65536 bytes, so even that one has to be refilled within the line.
  const Case cases[] = {{255, "\n"}, {256, "\n"}, {300, "\r\n"}, {600, "\r"}, {300, ""}, {70000, "\n"}};
  for (const Case& c : cases) {
    for (std::size_t buffer_size : kBufferSizes) {
      SCOPED_TRACE(::testing::Message() << c.length << " characters, buffer " << buffer_size);
      std::string long_line;
      // The running alphabet makes a lost, doubled or swapped stretch visible, which a line of one
      // repeated letter would hide.
      for (std::size_t i = 0; i < c.length; ++i) long_line += static_cast<char>('a' + i % 26);
      const std::string bytes = long_line + c.line_end + "next";
      MemorySource source(bytes);
      AbcReader reader(source, buffer_size);
      const std::vector<std::string> lines = ReadAllLines(reader);
      // Without a line end the long line and "next" are one line of c.length + 4 characters.
      if (*c.line_end == '\0') {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], long_line + "next");
      } else {
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], long_line);
        EXPECT_EQ(lines[1], "next");
      }
    }
  }
}

// The memory a line takes is bounded: a line past the bound stops the run
// with its message, never cut, whether it lies in one buffer or in many.
TEST(AbcInput, ALineLongerThanTheBoundStopsTheRun) {
  // The last size has room for the whole line that is too long, kLongestLine + 1 characters, and
  // its line feed.
  for (std::size_t buffer_size : {std::size_t{4096}, std::size_t{64 * 1024}, kLongestLine + 2}) {
    SCOPED_TRACE(::testing::Message() << "buffer " << buffer_size);
    const std::string longest(kLongestLine, '%');
    // The second line has exactly the permitted length and must still be read; the third has one
    // character more and must stop the run.
    const std::string bytes = "X:1\n" + longest + "\n" + longest + "%\nnext\n";
    MemorySource source(bytes);
    AbcReader reader(source, buffer_size);
    EXPECT_EQ(ReadLine(reader), "X:1");
    EXPECT_EQ(ReadLine(reader).size(), kLongestLine);
    try {
      ReadLine(reader);
      ADD_FAILURE() << "no fatal exit";
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message, kLineTooLong);
    }
  }
}

TEST(AbcInput, AtEndOfInputOnlyWhenNothingButTheEndIsLeft) {
  for (std::size_t buffer_size : kBufferSizes) {
    SCOPED_TRACE(::testing::Message() << "buffer " << buffer_size);
    MemorySource source(
        std::string_view("a\r\nb\r\n\x1A"
                         "c"));
    AbcReader reader(source, buffer_size);
    // Asking for the end must not use up input: the read that follows still yields "a" whole.
    EXPECT_FALSE(AtEndOfInput(reader));
    EXPECT_EQ(ReadLine(reader), "a");
    EXPECT_FALSE(AtEndOfInput(reader));
    EXPECT_EQ(ReadLine(reader), "b");
    EXPECT_TRUE(AtEndOfInput(reader));  // a Ctrl-Z is all that is left
    EXPECT_EQ(ReadLine(reader), "");
    EXPECT_TRUE(AtEndOfInput(reader));
  }
}

TEST(AbcInput, RewindToAnEarlierLine) {
  struct Case {
    const char* name;
    std::string bytes;
    int lines_before_mark;
    std::vector<std::string> from_mark;
  };
  const Case cases[] = {
      {"CR LF", "X:1\r\nT:a\r\nK:G\r\nabc|\r\n", 2, {"K:G", "abc|"}},
      {"CR", "X:1\rT:a\rK:G\rabc|\r", 2, {"K:G", "abc|"}},
      {"LF", "X:1\nT:a\nK:G\nabc|", 2, {"K:G", "abc|"}},
      {"mark at the start", "X:1\nK:G\n", 0, {"X:1", "K:G"}},
      {"mark at the physical end", "X:1\r\nK:G\r\n", 2, {}},
      {"mark before a Ctrl-Z",
       "X:1\nK:G\nabc|\x1A"
       "def|\n",
       2,
       {"abc|"}},
  };
  for (const Case& c : cases) {
    for (std::size_t buffer_size : kBufferSizes) {
      SCOPED_TRACE(::testing::Message() << c.name << ", buffer " << buffer_size);
      MemorySource source(c.bytes);
      AbcReader reader(source, buffer_size);
      for (int i = 0; i < c.lines_before_mark; ++i) ReadLine(reader);
      // The mark is a byte offset taken between two lines. In the CR LF row two lines of 3 + 2
      // bytes have been read, so it is 10, where K:G begins.
      const std::uint64_t mark = InputOffset(reader);
      EXPECT_EQ(ReadAllLines(reader), c.from_mark);
      EXPECT_EQ(ReadLine(reader), "");
      // Twice, so that a rewind from the end and one from inside the lines both work.
      for (int pass = 0; pass < 2; ++pass) {
        RewindTo(reader, mark);
        // The offset has to be right at once after the rewind, before another read refills the
        // buffer.
        EXPECT_EQ(InputOffset(reader), mark);
        EXPECT_EQ(ReadAllLines(reader), c.from_mark);
      }
    }
  }
}

TEST(AbcInput, OffsetOfALineEndedByCarriageReturnAndLineFeed) {
  // The offset of the next line lies after the whole line end.
  for (std::size_t buffer_size : kBufferSizes) {
    SCOPED_TRACE(::testing::Message() << "buffer " << buffer_size);
    MemorySource source(std::string_view("X:1\r\nK:G\r\nabc|\r\n"));
    AbcReader reader(source, buffer_size);
    EXPECT_EQ(InputOffset(reader), 0u);
    ReadLine(reader);
    // "X:1" and its CR LF take 5 bytes, K:G ends at 10, and "abc|" with its line end adds 6 to
    // make 16. If a buffer ends between CR and LF, the LF must be counted all the same.
    EXPECT_EQ(InputOffset(reader), 5u);
    ReadLine(reader);
    EXPECT_EQ(InputOffset(reader), 10u);
    ReadLine(reader);
    EXPECT_EQ(InputOffset(reader), 16u);
  }
}

}  // namespace
}  // namespace stavix
