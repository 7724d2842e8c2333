/*
 * Reads and writes whole files as raw bytes, and gives each test a folder that SetUp makes and
 * TearDown deletes. An empty folder_ means that none was made, and TearDown then does nothing.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <random>

namespace stavix::testing {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const fs::path& path, std::string_view content) {
  std::ofstream(path, std::ios::binary) << content;
}

void TempFolderTest::SetUp() {
#ifdef _WIN32
  std::random_device random;
  for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("stavix-test-" + std::to_string(random()));
    // False means the name was already there, so another number is tried.
    if (fs::create_directory(candidate)) folder_ = candidate;
  }
  ASSERT_FALSE(folder_.empty());
#else
  std::string pattern = (fs::temp_directory_path() / "stavix-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
#endif
}

void TempFolderTest::TearDown() {
  if (folder_.empty()) return;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_, ignored)) {
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
      // The iterator enters a folder only on its next step, so the rights are in place by then.
      // Links are skipped because this call would change their target.
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(folder_, ignored);
}

std::set<std::string> TempFolderTest::Entries() const {
  std::set<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_)) {
    entries.insert(entry.path().lexically_relative(folder_).string());
  }
  return entries;
}

}  // namespace stavix::testing
