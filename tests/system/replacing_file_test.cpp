// A file that replaces another, through the file layer of the system the
// tests run on (POSIX, or Windows under Wine): the old bytes stay until the
// new file is complete, and a file that missed a write leaves them alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "support/temp_folder.h"
#include "system/program_shell.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

class ReplacingFile : public testing::TempFolderTest {
 protected:
  std::string PathOf(const std::string& name) const {
    const std::u8string text = (folder_ / name).u8string();
    return std::string(text.begin(), text.end());
  }
  static bool Write(OutputFile& file, std::string_view text) {
    return file.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  NativeFileSystem files_;
};

TEST_F(ReplacingFile, TheOldBytesStayUntilTheNewFileIsComplete) {
  WriteFile("tune.nw", "old bytes");
  FileFault fault;
  std::unique_ptr<OutputFile> file = files_.CreateReplacing(PathOf("tune.nw"), fault);
  ASSERT_NE(file, nullptr) << fault.reason;
  ASSERT_TRUE(Write(*file, "new"));
  EXPECT_EQ(ReadFile("tune.nw"), "old bytes");
  ASSERT_TRUE(Write(*file, " bytes, more of them"));
  EXPECT_EQ(file->Close(), Naming::kNamed);
  EXPECT_EQ(ReadFile("tune.nw"), "new bytes, more of them");
  EXPECT_EQ(Entries(), (std::set<std::string>{"tune.nw"}));  // no hidden file left
}

TEST_F(ReplacingFile, MakesAFileWhereThereIsNone) {
  FileFault fault;
  std::unique_ptr<OutputFile> file = files_.CreateReplacing(PathOf("new.nw"), fault);
  ASSERT_NE(file, nullptr) << fault.reason;
  ASSERT_TRUE(Write(*file, "bytes"));
  EXPECT_EQ(file->Close(), Naming::kNamed);
  EXPECT_EQ(ReadFile("new.nw"), "bytes");
}

// Erased unfinished, or dropped without a close: the old file as it was.
TEST_F(ReplacingFile, AnUnfinishedFileLeavesTheOldOne) {
  WriteFile("tune.nw", "old bytes");
  for (const bool closed : {true, false}) {
    SCOPED_TRACE(closed ? "closed unfinished" : "dropped");
    FileFault fault;
    std::unique_ptr<OutputFile> file = files_.CreateReplacing(PathOf("tune.nw"), fault);
    ASSERT_NE(file, nullptr) << fault.reason;
    ASSERT_TRUE(Write(*file, "half"));
    if (closed) file->CloseUnfinished();
    file.reset();
    files_.Remove(PathOf("tune.nw"));
    EXPECT_EQ(ReadFile("tune.nw"), "old bytes");
    EXPECT_EQ(Entries(), (std::set<std::string>{"tune.nw"}));
  }
}

TEST_F(ReplacingFile, AFolderThatIsMissingMakesNone) {
  FileFault fault;
  EXPECT_EQ(files_.CreateReplacing(PathOf("missing/tune.nw"), fault), nullptr);
  EXPECT_FALSE(fault.reason.empty());
}

}  // namespace
}  // namespace stavix
