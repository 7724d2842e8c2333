/*
 * Tests the checks that other tests apply to a finished run. Runs put together by hand break one
 * rule at a time about how a failure is reported, and real conversions then show that the
 * converter keeps those rules. The last check damages a good output to show that the file itself
 * is examined too.
 */
#include "testing/run_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "support/conversion.h"

namespace stavix {
namespace {

constexpr const char* kBanner = "banner\n";

// Takes the console text and the failure message separately, so that a case can make them
// disagree.
MemoryRun Failed(std::string console_end, std::string failure) {
  MemoryRun run;
  run.status = 1;
  run.console = kBanner + console_end;
  run.failure = failure;
  return run;
}

TEST(RunChecks, AFailureEndsWithItsOneMessage) {
  struct Case {
    const char* name;
    MemoryRun run;
    const char* problem;  // the start of what RunProblem says; empty for a sound run
  };
  const std::string bar = "Invalid bar line: \"|2\"";
  // The message may follow a progress step on the last line, but it must be there exactly once and
  // end that line.
  const Case cases[] = {
      {"after its progress step", Failed("Writing objects..." + bar + "\n", bar), ""},
      {"on a line of its own", Failed("Error writing to file!\n", "Error writing to file!"), ""},
      {"printed twice", Failed("Writing objects..." + bar + bar + "\n", bar), "failure whose last line holds more"},
      {"not printed", Failed("Writing objects...\n", bar), "failure whose message is not the last line"},
      {"without a message", Failed("Writing objects...\n", ""), "failure without a message"},
      {"of two lines", Failed("a\nb\n", "a\nb"), "failure message of more than one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string problem = RunProblem(c.run);
    if (c.problem[0] == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      EXPECT_TRUE(problem.starts_with(c.problem)) << problem;
    }
  }
}

TEST(RunChecks, RealRunsKeepTheRules) {
  const MemoryRun converted = testing::Convert(testing::Tune("K:G", "abc|"));
  EXPECT_EQ(RunProblem(converted), "");
  const MemoryRun failed = testing::Convert(testing::Tune("K:G", "ab[|2c|"));
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(RunProblem(failed), "");
  // The kind stops where the message starts to vary: the bar line's text is left out here, and the
  // song number below.
  EXPECT_EQ(FailureKind(failed), "Invalid bar line: \"");
  EXPECT_EQ(FailureKind(testing::Convert(testing::Tune("K:G", "abc|"), "2")), "No reference found for song #");

  // A copy with its last byte cut off; status and console still look like success, so only the
  // check of the file can object.
  MemoryRun unsound = converted;
  unsound.output.pop_back();
  EXPECT_TRUE(RunProblem(unsound).starts_with("unsound NW file")) << RunProblem(unsound);
}

}  // namespace
}  // namespace stavix
