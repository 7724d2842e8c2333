#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <optional>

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

}  // namespace
}  // namespace stavix
