/*
 * Checks the buffered seek for X: lines against a plain reading of the same text line by line,
 * which serves as the reference. Both ways give the offsets where candidate lines start, and the
 * two lists must be equal. Fixed texts cover the edge cases and random ones the mixtures, each
 * tried with several buffer sizes because the result must not depend on where a buffer ends.
 */
#include "abc/x_line_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "abc/text_blocks.h"
#include "abc/tune_search.h"

namespace stavix {
namespace {

// Offsets of the lines that start like an X: line outside text blocks, read one line at a time.
std::vector<std::uint64_t> CandidatesLineByLine(std::string_view abc) {
  MemorySource source(abc);
  AbcReader reader(source);
  std::vector<std::uint64_t> found;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) {
    // Taken before ReadLine, which moves the reader past the line.
    const std::uint64_t start = InputOffset(reader);
    const std::string_view line = ReadLine(reader);
    // Every line has to pass through here in order, since in_text_block carries the open block
    // from one line to the next.
    if (ReadAsText(line, in_text_block)) continue;
    if (StartsLikeXLine(line)) found.push_back(start);
  }
  return found;
}

std::vector<std::uint64_t> CandidatesBySeeking(std::string_view abc, std::size_t buffer_size) {
  MemorySource source(abc);
  AbcReader reader(source, buffer_size);
  std::vector<std::uint64_t> found;
  while (SeekNextXLine(reader)) {
    found.push_back(InputOffset(reader));
    // The seek stops at the start of the line it found; reading that line lets the next seek begin
    // after it.
    ReadLine(reader);
  }
  return found;
}

// 5 is less than the 11 characters of "%%begintext", so even a single marker is longer than that
// buffer.
constexpr std::size_t kBufferSizes[] = {5, 1024, 1031, 4096, 64 * 1024};

TEST(XLineSearch, FindsTheLinesThatStartLikeAnXLine) {
  const std::string long_blanks(300, ' ');
  // In the case of the 255 characters, 244 blanks and "%%begintext" make exactly 255, so the block
  // opens; 245 blanks make 256, so the last one does not and X:4 is a candidate.
  const std::string cases[] = {
      "X:1\nT:One\nK:C\nabc|\n\nX:2\nT:Two\n",
      "X:1\r\nT:Mixture\r\nK:C\r\n\r\nX:2\r\n",
      "X:1\rT:Old Mac\rK:C\r\rX:2\r",
      "  x : 5\n\t X:6\n%X:7\nT:Xmas\n:X:8\nXX:9\nX\n:\nX :\n",
      std::string(253, ' ') + "X:1\n" + std::string(254, ' ') + "X:2\n" + std::string(252, ' ') + "X" +
          std::string(2, ' ') + ":3\n",
      long_blanks + "X:1\n" + "abc" + long_blanks + "X:2\nX:3",
      "X:1\nabc\x1AX:2\n",
      "\x1AX:1\n",
      "X:1\n\r\nX:2\n\n\rX:3",
      "X",
      "X:",
      "X:1\n%%begintext\nX:2\n\nX:3\n%%endtext X:4\nX:5\n",
      " \t%%begintextX\nX:1\n  %%endtextX:2\nX:3\n%%begintext %%endtext\nX:4\n%%endtext\nX:5",
      "%%begin text\nX:1\n%%begintex\nX:2\n%%begintext\n%%endtex\nX:3\n%%end\nX:4",
      "%%begintext\nX:1\n\x1AX:2\n",
      "X:1\r%%begintext\rX:2\r\n%%endtext\r\nX:3\r",
      // Only the first 255 characters of a line count.
      std::string(244, ' ') + "%%begintext\nX:1\n" + std::string(300, ' ') + "%%endtext\nX:2\n" +
          std::string(246, ' ') + "%%endtext\nX:3\n" + std::string(245, ' ') + "%%begintext\nX:4\n",
      "%%begintext\n" + long_blanks + "\n%%endtext\nX:1\n",
  };
  for (const std::string& abc : cases) {
    for (std::size_t size : kBufferSizes) {
      EXPECT_EQ(CandidatesBySeeking(abc, size), CandidatesLineByLine(abc)) << '"' << abc << "\" buffer " << size;
    }
  }
}

TEST(XLineSearch, AgreesWithLineByLineReadingOnRandomText) {
  // Few letters, many of the characters that matter: x, blanks, ':', line ends, '%', Ctrl-Z.
  const std::string alphabet = "xX  \t::\r\n\n\n%ab|";
  // The fixed seed lets the round number in a failure lead back to the same text on a rerun.
  std::mt19937 random(20261222);
  for (int round = 0; round < 400; ++round) {
    std::string abc;
    const std::size_t length = random() % 3000;
    // Repeated characters weight the draw: 3 of the 15 are line feeds, which keeps most lines
    // short.
    for (std::size_t i = 0; i < length; ++i) abc += alphabet[random() % alphabet.size()];
    if (round % 7 == 0) abc.insert(random() % (abc.size() + 1), 1, '\x1A');
    // Up to 599 blanks, enough to push what follows beyond the 255 characters that count.
    if (round % 5 == 0) abc.insert(random() % (abc.size() + 1), std::string(random() % 600, ' '));
    for (const char* block_line : {"%%begintext", "%%endtext", "\n%%begintext\n", "\n%%endtext\n"}) {
      // The forms without line ends can land inside a line, where they may be no marker at all.
      if (random() % 3 == 0) abc.insert(random() % (abc.size() + 1), block_line);
    }
    for (std::size_t size : kBufferSizes) {
      ASSERT_EQ(CandidatesBySeeking(abc, size), CandidatesLineByLine(abc)) << "round " << round << " buffer " << size;
    }
  }
}

}  // namespace
}  // namespace stavix
