#include "abc/tune_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/fatal_error.h"
#include "driver/command_line.h"
#include "driver/driver.h"

namespace stavix {
namespace {

constexpr const char* kFinding = "Finding X: reference for song...";

struct Search {
  bool found = false;
  std::string console;
  std::string message;  // the fatal exit's message when the tune was not found
  ReferenceNumber reference_number = 0;
  std::string next_line;  // the line after the wanted X: line
};

Search SearchFor(std::string_view abc, std::string_view argument) {
  Search result;
  std::optional<ReferenceNumber> reference = ReadReferenceArgument(argument);
  EXPECT_TRUE(reference.has_value()) << argument;
  ConversionState state;
  state.header.reference_number = reference.value_or(0);
  MemorySource source(abc);
  AbcReader input(source);
  TuneFileRun run;
  try {
    FindTune(state.header.reference_number, input);
    result.found = true;
    result.next_line = ReadLine(input);
    run.step = TuneStep::kHeader;
  } catch (const FatalError& error) {
    result.message = error.message;
  }
  // What the program prints of the search: the line of the wanted tune, up to
  // a header that is not read here.
  result.console = StepsText(run, TuneStart::kSearch, state.header);
  if (result.found) result.console.resize(result.console.find("Reading"));
  result.reference_number = state.header.reference_number;
  return result;
}

TEST(TuneSearch, FindsTheTuneOfTheReferenceNumber) {
  struct Case {
    const char* abc;
    const char* argument;
    const char* found_line;  // how the console line goes on
    const char* next_line;
  };
  const Case cases[] = {
      {"X:7 % seventh\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {"X:07\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {"X:+7\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {"X:$7\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {"x:7\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {" X : 1 2 \nT:Twelve\n", "12", "Found reference for song #12.\n", "T:Twelve"},
      {"X:0\nT:Nought\n", "0", "Found reference for song #0.\n", "T:Nought"},
      {"X:65535\nT:Last\n", "65535", "Found reference for song #65535.\n", "T:Last"},
      // Numbers that find no tune are never taken for one they equal modulo 65536.
      {"X:65543\nT:Far\nX:7\nT:Seven\n", "7", "Found reference for song #7.\n", "T:Seven"},
      {"X:-1\nT:Below\nX:65535\nT:Last\n", "65535", "Found reference for song #65535.\n", "T:Last"},
      {"X:3\nT:First\nX:3\nT:Second\n", "3", "Found reference for song #3.\n", "T:First"},
      {"X:1\nT:One\nabc|\n\nX:2\nT:Two\n", "2", "Found reference for song #2.\n", "T:Two"},
      // Lines that only look like an X: line are passed over.
      {"%X:2\nXX:2\nT:X:2\nX2\nX:2\nT:Two\n", "2", "Found reference for song #2.\n", "T:Two"},
      // A malformed X: line after the wanted tune is never read.
      {"X:1\nT:One\nX:\n", "1", "Found reference for song #1.\n", "T:One"},
      // The wanted X: line is the last line, with no line end.
      {"X:1\nabc|\nX:2", "2", "Found reference for song #2.\n", ""},
      {"X:1\r\nT:One\r\nX:2\r\nT:Two\r\n", "2", "Found reference for song #2.\n", "T:Two"},
      {"X:1\rT:One\rX:2\rT:Two\r", "2", "Found reference for song #2.\n", "T:Two"},
      // The lines of a text block are text, wherever the block stands.
      {"X:1\nK:C\nC|\n%%begintext\nX:2 marks the spot\n%%endtext\nX:2\nT:Two\n", "2", "Found reference for song #2.\n",
       "T:Two"},
      {"%%begintext\nX:\nX:1\n %%endtext\nX:1\nT:One\n", "1", "Found reference for song #1.\n", "T:One"},
      {"X:1\nT:One\n\t%%begintext justify\nX:\n%%endtext\nK:C\nX:2\nT:Two\n", "2", "Found reference for song #2.\n",
       "T:Two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << '"' << c.abc << "\" for " << c.argument);
    const Search search = SearchFor(c.abc, c.argument);
    EXPECT_TRUE(search.found) << search.console;
    EXPECT_EQ(search.console, std::string(kFinding) + c.found_line);
    EXPECT_EQ(search.next_line, c.next_line);
  }
}

TEST(TuneSearch, MalformedXLineBeforeTheWantedTuneStops) {
  struct Case {
    const char* abc;
    const char* argument;
  };
  const Case cases[] = {
      {"X:\nT:Blank\nX:1\nT:One\n", "1"},
      {"X:1\nT:One\nX: % no number\nX:2\n", "2"},
      {"X:1\nT:One\nX:two\nX:2\n", "2"},
      {"X:1\nT:One\nX:2.\nX:2\n", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abc);
    const Search search = SearchFor(c.abc, c.argument);
    EXPECT_FALSE(search.found);
    // The message continues the search line; the fatal exit ends it.
    EXPECT_EQ(search.console, kFinding);
    EXPECT_EQ(search.message, "Error - reference number expected after X:");
  }
}

TEST(TuneSearch, TuneNotFound) {
  struct Case {
    const char* abc;
    const char* argument;
    const char* message;
  };
  const Case cases[] = {
      {"X:1\nT:One\nX:2\nT:Two\n", "5", "No reference found for song #5."},
      {"", "1", "No reference found for song #1."},
      {"X:1\nT:One\n\x1A"
       "X:2\nT:Two\n",
       "2", "No reference found for song #2."},
      // A large number finds only the X: line that holds it exactly, never
      // one it equals in its low bits.
      {"X:7\n", "65543", "No reference found for song #65543."},
      {"X:1\nX:4294967297\n", "8589934593", "No reference found for song #8589934593."},
      {"X:0\n", "9223372036854775807", "No reference found for song #9223372036854775807."},
      // A number below 0 finds no tune, whatever the file holds: no X: line
      // is read for it, not even one without a number.
      {"X:65535\n", "-1", "No reference found for song #-1."},
      {"X:-1\n", "-1", "No reference found for song #-1."},
      // A text block left open runs to the end of the input.
      {"X:1\nK:C\nC|\n%%begintext\n\nX:2\nT:Two\n", "2", "No reference found for song #2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.abc);
    const Search search = SearchFor(c.abc, c.argument);
    EXPECT_FALSE(search.found);
    EXPECT_EQ(search.console, kFinding);  // the program prints the message after it
    EXPECT_EQ(search.message, c.message);
  }
}

}  // namespace
}  // namespace stavix
