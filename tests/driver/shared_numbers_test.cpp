// Tunes that share an X: number: stavix converts the first and says, on one
// line of its own before its last, how many share it.
#include "driver/shared_numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/memory_run.h"

namespace stavix {
namespace {

constexpr const char* kDone = "\nDone! File successfully written.\n";

TEST(SharedNumbers, StavixSaysHowManyTunesShareTheNumber) {
  struct Case {
    const char* name;
    std::string abc;
    const char* reference;
    const char* note;  // the line before the end; empty for none
  };
  const std::string one = "T:One\nK:C\nCDE|\n\n";
  const std::string two = "T:Two\nK:G\nGAB|\n\n";
  const Case cases[] = {
      {"a number of its own", "X:1\n" + one + "X:2\n" + two, "1", ""},
      {"two tunes", "X:1\n" + one + "X:2\n" + two + "x: 1\n" + two, "1",
       "2 tunes are numbered X:1: this file holds the first, on line 1; stavix-all converts them all, the others"
       " into 1-2.nw."},
      {"three, the first after another tune", "X:2\n" + two + "X:7\n" + one + "X:7\n" + two + "X:7\n" + one, "7",
       "3 tunes are numbered X:7: this file holds the first, on line 6; stavix-all converts them all, the others"
       " into 7-2.nw, 7-3.nw."},
      {"four", "X:5\n" + one + "X:5\n" + one + "X:5\n" + one + "X:5\n" + one, "5",
       "4 tunes are numbered X:5: this file holds the first, on line 1; stavix-all converts them all, the others"
       " into 5-2.nw to 5-4.nw."},
      {"an X: line in a text block is text", "X:3\n" + one + "%%begintext\nX:3\n%%endtext\n", "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryRun run = RunInMemory(c.abc, c.reference);
    ASSERT_EQ(run.status, 0) << run.console;
    const std::string end = std::string(c.note).empty()
                                ? "Writing objects...Done\n" + std::string(kDone)
                                : "Writing objects...Done\n" + std::string(c.note) + "\n" + kDone;
    EXPECT_TRUE(run.console.ends_with(end)) << run.console;
  }
}

// A failed run ends with its message, as always: no note after it.
TEST(SharedNumbers, AFailedRunEndsWithItsMessage) {
  const MemoryRun run = RunInMemory("X:1\nL:1/3\nK:C\nC|\n\nX:1\nK:C\nC|\n", "1");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.console.ends_with("Writing objects...Invalid note length: \"1/3\"\n")) << run.console;
}

}  // namespace
}  // namespace stavix
