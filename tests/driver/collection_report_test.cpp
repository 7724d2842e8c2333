// The lines stavix-all and the page show for a collection: a tune that failed
// or was skipped, the summary and the progress bar.
#include "driver/collection_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace stavix {
namespace {

// Checks the exact text that DescribeTune, DescribeSummary and ProgressBar return, each from its
// own table of cases. The inputs are filled in by hand, so no conversion runs and no file is
// touched. Whole strings are compared, so a changed space or full stop fails here. The tests share
// no state and can run in any order.
TEST(CollectionReport, TuneLines) {
  struct Case {
    std::optional<ReferenceNumber> number;
    std::uint64_t line;
    TuneOutcome outcome;
    const char* title;
    const char* message;
    const char* report;
  };
  const Case cases[] = {
      {3, 12, TuneOutcome::kFailed, "Kesh, The", "Invalid note length: \"1/3\"",
       "X:3 (line 12) \"Kesh, The\" failed: Invalid note length: \"1/3\""},
      {3, 40, TuneOutcome::kSkipped, "Kesh, The", "X:3 came first on line 12",
       "X:3 (line 40) \"Kesh, The\" skipped: X:3 came first on line 12"},
      {std::nullopt, 1, TuneOutcome::kFailed, "",
       "Error - reference number expected after X:", "X:? (line 1) failed: Error - reference number expected after X:"},
      {0, 7, TuneOutcome::kSkipped, "", "Output file already found: \"out/0.nw\"  Not overwriting!",
       "X:0 (line 7) skipped: Output file already found: \"out/0.nw\"  Not overwriting!"},
      // converted under a repeated number: the name of its file, the first tune's line
      {3, 40, TuneOutcome::kConverted, "Kesh, The", "",
       "X:3 (line 40) \"Kesh, The\" saved as 3-2.nw: X:3 came first on line 12"},
  };
  for (const Case& c : cases) {
    CollectionTune tune;
    tune.number = c.number;
    tune.line = c.line;
    tune.outcome = c.outcome;
    tune.title = c.title;
    tune.message = c.message;
    if (c.outcome == TuneOutcome::kConverted) {
      tune.ordinal = 2;
      tune.first_line = 12;
    }
    EXPECT_EQ(DescribeTune(tune), c.report);
  }
}

TEST(CollectionReport, Summaries) {
  struct Case {
    CollectionSummary summary;
    const char* text;
  };
  // The first three numbers are converted, failed and skipped, and the tune count is their sum: 2
  // + 3 + 3 gives 8. The fourth counts repeats, which are not added again: {3, 0, 0, 1} is still 3
  // tunes.
  const Case cases[] = {
      {{0, 0, 0}, "0 tunes: 0 converted, 0 failed, 0 skipped."},
      {{1, 0, 0}, "1 tune: 1 converted, 0 failed, 0 skipped."},
      {{0, 0, 1}, "1 tune: 0 converted, 0 failed, 1 skipped."},
      {{2, 3, 3}, "8 tunes: 2 converted, 3 failed, 3 skipped."},
      {{3, 0, 0, 1},
       "3 tunes: 3 converted, 0 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is named X-2.nw."},
      {{5, 1, 0, 3},
       "6 tunes: 5 converted, 1 failed, 0 skipped. 3 tunes repeat an earlier X: number: their files are named X-2.nw,"
       " X-3.nw and so on."},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeSummary(c.summary), c.text);
}

TEST(CollectionReport, ProgressBars) {
  struct Case {
    std::size_t done;
    std::size_t total;
    std::size_t width;
    const char* bar;
  };
  // Filled cells are rounded down: 39 of 40 on 10 cells is 9.75 and shows 9, so the bar is full
  // only once everything is done. A total of 0 must not be divided by and gives a full bar.
  const Case cases[] = {
      {0, 40, 10, "[----------] 0/40 tunes"},
      {12, 40, 10, "[###-------] 12/40 tunes"},
      {39, 40, 10, "[#########-] 39/40 tunes"},
      {40, 40, 10, "[##########] 40/40 tunes"},
      {41, 40, 10, "[##########] 41/40 tunes"},  // more done than counted: the bar stays full
      {0, 0, 4, "[####] 0/0 tunes"},
      {1, 3, 0, "[] 1/3 tunes"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressBar(c.done, c.total, c.width), c.bar) << c.done << "/" << c.total;
  // Left out, the width is 30 cells, of which half done fills 15.
  EXPECT_EQ(ProgressBar(1, 2), "[" + std::string(15, '#') + std::string(15, '-') + "] 1/2 tunes");
}

}  // namespace
}  // namespace stavix
