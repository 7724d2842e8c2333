#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "system/memory_file_system.h"

namespace stavix {
namespace {

TEST(CommandLine, ReferenceArgument) {
  struct Case {
    const char* argument;
    std::optional<ReferenceNumber> reference;  // as written
  };
  const Case cases[] = {
      {"7", 7},
      {"  7", 7},
      {"+7", 7},
      {"$1f", 31},
      {"65543", 65543},
      {"-1", -1},
      {"65535", 65535},
      {"0", 0},
      {"abc", std::nullopt},
      {"7 ", std::nullopt},
      {"", std::nullopt},
      {"7a", std::nullopt},
      {"2147483648", 2147483648},
      {"9223372036854775807", 9223372036854775807},
      {"$7fffffffffffffff", 9223372036854775807},
      {"9223372036854775808", std::nullopt},  // past 64 bits: no number
      {"$8000000000000000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadReferenceArgument(c.argument), c.reference) << '"' << c.argument << '"';
}

TEST(CommandLine, NamesAFile) {
  struct Case {
    const char* name;
    bool names_a_file;
  };
  const Case cases[] = {
      {"out", true},    {"dir/out", true}, {".nw", true},   {"dir/.", true},
      {"", false},      {"dir/", false},   {"/", false},    {"a//", false},
#ifdef _WIN32
      {"dir\\", false}, {"C:", false},     {"C:out", true}, {"C:\\", false},
#else
      {"dir\\", true},
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(NamesAFile(c.name), c.names_a_file) << '"' << c.name << '"';
}

TEST(CommandLine, OptionsBeforeTheOperands) {
  using Request = CommandLine::Request;
  struct Case {
    std::vector<std::string> arguments;
    Request request;
    std::vector<std::string> options;
    std::vector<std::string> operands;
    std::string unknown;
  };
  const Case cases[] = {
      {{"t.abc", "out", "1"}, Request::kRun, {}, {"t.abc", "out", "1"}, ""},
      {{"--help"}, Request::kHelp, {}, {}, ""},
      {{"t.abc", "-h"}, Request::kHelp, {}, {"t.abc"}, ""},
      {{"--version", "--help"}, Request::kVersion, {}, {}, ""},
      // Standard input and numbers are operands, never options.
      {{"-", "out", "-1"}, Request::kRun, {}, {"-", "out", "-1"}, ""},
      {{"t.abc", "out", "-$1f"}, Request::kRun, {}, {"t.abc", "out", "-$1f"}, ""},
      // An unknown option is an error, whatever stands beside it.
      {{"-x", "out", "1"}, Request::kUnknownOption, {}, {"out", "1"}, "-x"},
      {{"--help", "--frobnicate"}, Request::kUnknownOption, {}, {}, "--frobnicate"},
      {{"--json", "t.nw"}, Request::kUnknownOption, {}, {"t.nw"}, "--json"},  // known to nwdump only
      // "--" ends the options: a file may be named like one.
      {{"--", "--help", "-x"}, Request::kRun, {}, {"--help", "-x"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const CommandLine line = ReadCommandLine(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.options, c.options);
    EXPECT_EQ(line.operands, c.operands);
    EXPECT_EQ(line.unknown, c.unknown);
  }
  constexpr std::string_view kModes[] = {"--json", "--check"};
  const std::vector<std::string> dump = {"--check", "t.nw"};
  const CommandLine line = ReadCommandLine(dump, kModes);
  EXPECT_EQ(line.request, Request::kRun);
  EXPECT_EQ(line.options, std::vector<std::string>{"--check"});
  EXPECT_EQ(line.operands, std::vector<std::string>{"t.nw"});
}

TEST(CommandLine, InputNameAsGivenWhenItExists) {
  MemoryFileSystem files;
  files.AddFile("tunes", "X:1\n");
  files.AddFile("both", "X:1\n");
  files.AddFile("both.abc", "X:1\n");
  files.AddDirectory("book");
  files.AddFile("book.abc", "X:1\n");
  struct Case {
    const char* name;
    const char* opened;
  };
  const Case cases[] = {
      {"tunes", "tunes"},          // exists as given
      {"both", "both"},            // as given first, even beside both.abc
      {"missing", "missing.abc"},  // the extension only for a name that does not exist
      {"book", "book.abc"},        // or names a folder, which holds nothing to read
      {"dir.v2/x", "dir.v2/x"},    // nor to a name holding a '.'
      {"-", "-"},                  // standard input
  };
  for (const Case& c : cases) EXPECT_EQ(InputName(files, c.name, ".abc"), c.opened) << c.name;
}

}  // namespace
}  // namespace stavix
