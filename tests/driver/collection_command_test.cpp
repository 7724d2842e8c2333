// stavix-all's command line, and the ABC files that names and folders give,
// with the prefix that keeps the tunes of several files apart.
#include "driver/collection_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

TEST(CollectionCommand, ReadsTheNamesAndTheOptions) {
  struct Case {
    std::vector<std::string> arguments;
    bool valid;
    bool list;
    bool replace;
    std::vector<std::string> inputs;
    std::string folder;
  };
  const Case cases[] = {
      {{"tunes.abc", "out"}, true, false, false, {"tunes.abc"}, "out"},
      {{"a.abc", "b.abc", "abc/", "out"}, true, false, false, {"a.abc", "b.abc", "abc/"}, "out"},
      {{"--replace", "tunes.abc", "out"}, true, false, true, {"tunes.abc"}, "out"},
      {{"tunes.abc", "--replace", "out"}, true, false, true, {"tunes.abc"}, "out"},
      {{"--list", "a.abc", "b.abc"}, true, true, false, {"a.abc", "b.abc"}, ""},
      {{"--", "--list", "out"}, true, false, false, {"--list"}, "out"},  // after "--", names only
      {{"tunes.abc"}, false, false, false, {}, ""},                      // no folder
      {{}, false, false, false, {}, ""},
      {{"--list"}, false, false, false, {}, ""},
      {{"--list", "--replace", "a.abc"}, false, false, false, {}, ""},
      {{"--force", "tunes.abc", "out"}, false, false, false, {}, ""},  // an option it does not know
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const std::optional<CollectionCommand> command = ReadCollectionCommand(c.arguments);
    ASSERT_EQ(command.has_value(), c.valid);
    if (!command) continue;
    EXPECT_EQ(command->list, c.list);
    EXPECT_EQ(command->replace, c.replace);
    EXPECT_EQ(command->inputs, c.inputs);
    EXPECT_EQ(command->folder, c.folder);
  }
}

class AbcInputs : public testing::TempFolderTest {
 protected:
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
};

TEST_F(AbcInputs, OneFileAloneKeepsTheNamesOfItsTunes) {
  const std::vector<AbcInput> inputs = FindAbcInputs({"tunes.abc"});
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].path, "tunes.abc");
  EXPECT_EQ(inputs[0].prefix, "");
}

// A folder gives its .abc files in the order of their names, any case of the
// extension; other files and folders are not taken.
TEST_F(AbcInputs, AFolderGivesItsAbcFilesEachNamedAfterItsFile) {
  std::filesystem::create_directories(folder_ / "book" / "inner.abc");
  for (const char* name : {"book/reels.abc", "book/Jigs.ABC", "book/notes.txt", "book/abc", "hornpipes.abc"})
    WriteFile(name, "X:1\nK:C\nC|\n");
  const std::vector<AbcInput> inputs = FindAbcInputs({Path("book"), Path("hornpipes.abc")});
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0].path, (folder_ / "book" / "Jigs.ABC").string());
  EXPECT_EQ(inputs[0].prefix, "Jigs_");
  EXPECT_EQ(inputs[1].path, (folder_ / "book" / "reels.abc").string());
  EXPECT_EQ(inputs[1].prefix, "reels_");
  EXPECT_EQ(inputs[2].path, Path("hornpipes.abc"));
  EXPECT_EQ(inputs[2].prefix, "hornpipes_");
  // A folder with one ABC file is one file alone.
  EXPECT_EQ(FindAbcInputs({Path("book/inner.abc/..")}).size(), 2u);
}

// Two files of one name would give their tunes the same file names: refused
// before anything is converted, cases told apart or not.
TEST_F(AbcInputs, TwoFilesOfTheSameNameAreRefused) {
  for (const char* name : {"a/jigs.abc", "b/jigs.abc", "b/JIGS.txt"}) {
    std::filesystem::create_directories((folder_ / name).parent_path());
    WriteFile(name, "X:1\nK:C\nC|\n");
  }
  for (const std::vector<std::string>& names : {std::vector<std::string>{Path("a/jigs.abc"), Path("b/jigs.abc")},
                                                std::vector<std::string>{Path("a/jigs.abc"), Path("b/JIGS.txt")}}) {
    try {
      FindAbcInputs(names);
      ADD_FAILURE() << "accepted " << names[1];
    } catch (const FatalError& error) {
      EXPECT_EQ(error.message, "the tunes of " + names[0] + " and " + names[1] +
                                   " would take each other's names: convert them into separate folders");
    }
  }
}

}  // namespace
}  // namespace stavix
