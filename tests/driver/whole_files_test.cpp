/*
 * Checks reading a file whole and writing a new one, against a file system held in memory. Each
 * test walks a table of cases and compares both the outcome and the exact message text. The write
 * cases go through a wrapper that injects faults, then look at the files underneath to see what
 * was left.
 */
#include "driver/whole_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/memory_file_system.h"
#include "testing/faulty_file_system.h"

namespace stavix {
namespace {

TEST(WholeFiles, ReadTellsAnOpenFromARead) {
  MemoryFileSystem files;
  files.AddFile("page.nw", "bytes");
  files.AddDirectory("folder");
  struct Case {
    const char* path;
    WholeRead outcome;
    const char* reason;
  };
  const Case cases[] = {
      {"page.nw", WholeRead::kRead, ""},
      {"missing.nw", WholeRead::kNotOpened, "No such file or directory"},
      {"folder", WholeRead::kNotRead, "Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::uint8_t> bytes;
    std::string reason;
    EXPECT_EQ(ReadWholeFile(files, c.path, bytes, reason), c.outcome);
    EXPECT_EQ(reason, c.reason);
    // Only a full read promises contents; what a failed one leaves in the vector is not pinned
    // down here.
    if (c.outcome == WholeRead::kRead) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "bytes");
    }
  }
}

TEST(WholeFiles, WriteNeverOverwritesAndLeavesNoPartFile) {
  struct Case {
    const char* name;
    const char* path;
    // The six bytes of "<svg/>" fit under 100 but not under 3, so 3 makes the write fail.
    std::size_t write_limit;
    bool fail_close;
    const char* error;  // "" for a file written whole
  };
  const Case cases[] = {
      {"new file", "out.svg", 100, false, ""},
      {"existing file", "taken.svg", 100, false, "taken.svg already exists; it is left as it is"},
      {"missing folder", "nowhere/out.svg", 100, false, "cannot create nowhere/out.svg: No such file or directory"},
      {"failed write", "out.svg", 3, false, "cannot write out.svg: injected fault"},
      {"failed close", "out.svg", 100, true, "cannot write out.svg: injected fault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case: three of them write out.svg, and one left by the first would count
    // as already existing.
    MemoryFileSystem files;
    files.AddFile("taken.svg", "keep me");
    FaultyFileSystem faulty(files);
    faulty.write_limit = c.write_limit;
    faulty.fail_close = c.fail_close;
    std::string error;
    EXPECT_EQ(WriteNewFile(faulty, c.path, "<svg/>", error), c.error[0] == '\0');
    EXPECT_EQ(error, c.error);
    const std::vector<std::uint8_t>& kept = files.FileBytes("taken.svg");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    if (c.error[0] == '\0') {
      const std::vector<std::uint8_t>& written = files.FileBytes(c.path);
      EXPECT_EQ(std::string(written.begin(), written.end()), "<svg/>");
    } else if (std::string(c.path) != "taken.svg") {
      EXPECT_FALSE(files.HasFile(c.path));
    }
  }
}

}  // namespace
}  // namespace stavix
