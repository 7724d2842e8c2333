// The listing of stavix-list and `stavix-all --list`: a line for each tune
// with what picks it out, and the count.
#include "driver/tune_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/memory_file_system.h"

namespace stavix {
namespace {

struct ListRun {
  int status = 0;
  std::string console;
  std::vector<std::string> errors;
};

ListRun List(MemoryFileSystem& files, const std::vector<std::string>& names) {
  StringConsole console;
  ListRun run;
  run.status = RunTuneList(names, files, console, [&](const std::string& error) { run.errors.push_back(error); });
  run.console = console.text();
  return run;
}

constexpr const char* kBook =
    "% a tunebook\n"
    "X:1\nT:Kesh, The\nT:Kesh Jig\nR:jig\nM:6/8\nK:G\nGAG|\n\n"   // 2
    "%%begintext\nX:9 in a text block\n%%endtext\n"               // 10
    "X:\nT:No number\nK:D\nDEF|\n\n"                              // 13
    "X:40000\nT:Tab\there \x1b[2J\nM:C|\nK:Amix\nR:reel\nABc|\n"  // 18
    "X:1\nK:C\n";                                                 // 24: a header only

TEST(TuneList, ALineForEachTuneThenTheCount) {
  MemoryFileSystem files;
  files.AddFile("book.abc", kBook);
  const ListRun run = List(files, {"book"});  // .abc added as stavix adds it
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.console,
            "X:1\tThe Kesh\tM:6/8\tK:G\tR:Jig\tline 2\n"  // as the converter reads them
            "X:?\tNo number\tM:\tK:D\tR:\tline 13\n"
            "X:40000\tTab?here ?[2J\tM:C|\tK:Amix\tR:\tline 18\n"  // R: after K: is the body's
            "X:1\t\tM:\tK:C\tR:\tline 24\n"
            "4 tunes.\n");
  EXPECT_TRUE(run.errors.empty());
}

// Several files: each line after its file's name; a file that cannot be read
// is said on the errors, the others listed, and the run fails.
TEST(TuneList, SeveralFilesAndOneMissing) {
  MemoryFileSystem files;
  files.AddFile("a.abc", "X:1\nT:A\nK:C\nC|\n");
  files.AddFile("b.abc", "X:2\nT:B\nK:C\nC|\n");
  const ListRun run = List(files, {"a.abc", "missing.abc", "b.abc"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console,
            "a.abc\tX:1\tA\tM:\tK:C\tR:\tline 1\n"
            "b.abc\tX:2\tB\tM:\tK:C\tR:\tline 1\n"
            "2 tunes in 3 files.\n");
  EXPECT_EQ(run.errors, (std::vector<std::string>{"Error opening file (may not exist): missing.abc"}));
}

TEST(TuneList, AFileWithoutTunes) {
  MemoryFileSystem files;
  files.AddFile("empty.abc", "% nothing\n");
  EXPECT_EQ(List(files, {"empty.abc"}).console, "0 tunes.\n");
  files.AddFile("one.abc", "X:3\nK:C\n");
  EXPECT_EQ(List(files, {"one.abc"}).console, "X:3\t\tM:\tK:C\tR:\tline 1\n1 tune.\n");
}

}  // namespace
}  // namespace stavix
