/*
 * Checks reading a whole file and writing a new one against a file system in memory. Each call
 * must give the right outcome together with the right message, and a failed write must leave no
 * file behind. The write test puts a layer that injects faults in front of the memory files, then
 * looks at the memory files directly.
 */
#include "system/whole_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/memory_file_system.h"
#include "testing/faulty_file_system.h"

namespace stavix {
namespace {

TEST(WholeFiles, ReadTellsAnOpenFromARead) {
  MemoryFileSystem files;
  files.AddFile("page.nw", "bytes");
  files.AddDirectory("folder");
  struct Case {
    const char* path;
    std::size_t most;
    WholeRead outcome;
    const char* reason;
    const char* read;
  };
  // The file holds five bytes, so the limits lie above, at and below its size; a short limit cuts
  // the content without an error. A folder fails at the read and a missing file at the open, hence
  // the two outcomes.
  const Case cases[] = {
      {"page.nw", 100, WholeRead::kRead, "", "bytes"},
      {"page.nw", 5, WholeRead::kRead, "", "bytes"},
      {"page.nw", 3, WholeRead::kRead, "", "byt"},  // no more than asked for, whatever the file holds
      {"missing.nw", 100, WholeRead::kNotOpened, "No such file or directory", ""},
      {"folder", 100, WholeRead::kNotRead, "Is a directory", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ", at most " + std::to_string(c.most));
    std::vector<std::uint8_t> bytes;
    std::string reason;
    EXPECT_EQ(ReadWholeFile(files, c.path, c.most, bytes, reason), c.outcome);
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read);
  }
}

TEST(WholeFiles, WriteNeverOverwritesAndLeavesNoPartFile) {
  struct Case {
    const char* name;
    const char* path;
    std::size_t write_limit;
    bool fail_close;
    const char* error;  // "" for a file written whole
  };
  // The text written is six bytes long, so a limit of 3 makes the write fail and 100 is never
  // reached.
  const Case cases[] = {
      {"new file", "out.svg", 100, false, ""},
      {"existing file", "taken.svg", 100, false, "taken.svg already exists; it is left as it is"},
      {"missing folder", "nowhere/out.svg", 100, false, "cannot create nowhere/out.svg: No such file or directory"},
      {"failed write", "out.svg", 3, false, "cannot write out.svg: injected fault"},
      {"failed close", "out.svg", 100, true, "cannot write out.svg: injected fault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for each case: three of them write out.svg, and a file left from one would make the next
    // fail as existing.
    MemoryFileSystem files;
    files.AddFile("taken.svg", "keep me");
    FaultyFileSystem faulty(files);
    faulty.write_limit = c.write_limit;
    faulty.fail_close = c.fail_close;
    std::string error;
    EXPECT_EQ(WriteNewFile(faulty, c.path, "<svg/>", error), c.error[0] == '\0');
    EXPECT_EQ(error, c.error);
    // Checked after each case, not only the one that aims at this file.
    const std::vector<std::uint8_t>& kept = files.FileBytes("taken.svg");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    if (c.error[0] == '\0') {
      const std::vector<std::uint8_t>& written = files.FileBytes(c.path);
      EXPECT_EQ(std::string(written.begin(), written.end()), "<svg/>");
    } else if (std::string(c.path) != "taken.svg") {
      // Left out for taken.svg, which was there before the call.
      EXPECT_FALSE(files.HasFile(c.path));
    }
  }
}

}  // namespace
}  // namespace stavix
