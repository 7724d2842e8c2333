// A fresh folder for tests that run programs and look at what they leave on disk.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace stavix::testing {

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::string_view content);

// A test whose folder_ is a new folder under the temporary directory, removed
// with all it holds (read-only folders included) when the test ends.
class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteFile(const std::string& name, std::string_view content) const { WriteWholeFile(folder_ / name, content); }
  std::string ReadFile(const std::string& name) const { return ReadWholeFile(folder_ / name); }
  // Every entry below the folder, as paths relative to it (links not followed).
  std::set<std::string> Entries() const;

  std::filesystem::path folder_;
};

}  // namespace stavix::testing
