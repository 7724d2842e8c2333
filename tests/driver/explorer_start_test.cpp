// What stavix and stavix-all do when Explorer starts them: the folder a
// dropped ABC file's tunes go to, and what stavix says for a dropped file.
#include "driver/explorer_start.h"

#include <gtest/gtest.h>

#include <string>

#include "system/memory_file_system.h"

namespace stavix {
namespace {

TEST(ExplorerStart, TheFolderBesideADroppedFile) {
  struct Case {
    const char* abc;
    const char* folder;
  };
  const Case cases[] = {
      {"C:\\Music\\jigs.abc", "C:\\Music\\jigs NW files"},
      {"C:\\Music\\Folk tunes.v2.ABC", "C:\\Music\\Folk tunes.v2 NW files"},
      {"D:jigs.abc", "D:jigs NW files"},
      {"C:\\Music.d\\tunes", "C:\\Music.d\\tunes NW files"},  // a dot in a folder is no extension
      {"/home/zoe/jigs.abc", "/home/zoe/jigs NW files"},
      {"jigs.abc", "jigs NW files"},
      {".abc", ".abc NW files"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderBeside(c.abc), c.folder) << c.abc;
}

TEST(ExplorerStart, StavixListsTheTunesOfADroppedFile) {
  MemoryFileSystem files;
  files.AddFile("C:\\Music\\jigs.abc", "X:1\nT:Kesh\nK:G\nGAG|\n\nX:7\nT:Butterfly\nM:9/8\nK:Em\nB2E|\n");
  StringConsole console;
  const std::string dropped[] = {"C:\\Music\\jigs.abc"};
  ExplainStavixStart(dropped, files, console);
  EXPECT_EQ(console.text(),
            "\nThe tunes of C:\\Music\\jigs.abc:\n"
            "X:1\tKesh\tM:\tK:G\tR:\tline 1\n"
            "X:7\tButterfly\tM:9/8\tK:Em\tR:\tline 6\n"
            "2 tunes.\n"
            "\nTo convert one tune, run stavix from cmd or PowerShell with the ABC file, the NW file to make\n"
            "and the tune's X: number. To convert every tune, drop the ABC file on stavix-all.exe.\n");

  // A double-click, and a dropped file that cannot be read.
  StringConsole nothing;
  ExplainStavixStart({}, files, nothing);
  EXPECT_TRUE(nothing.text().starts_with("\nTo convert one tune")) << nothing.text();
  StringConsole missing;
  const std::string gone[] = {"gone.abc"};
  ExplainStavixStart(gone, files, missing);
  EXPECT_NE(missing.text().find("Error opening file (may not exist): gone.abc\n0 tunes.\n"), std::string::npos)
      << missing.text();
}

}  // namespace
}  // namespace stavix
