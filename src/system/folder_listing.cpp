#include "system/folder_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace stavix {

namespace {

namespace fs = std::filesystem;

// Names travel as UTF-8; the path type takes them as such on every system.
fs::path AsPath(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string AsName(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool EndsWithInAnyCase(const std::string& name, const std::string& ending) {
  if (name.size() < ending.size()) return false;
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [](char a, char b) {
                      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                      return lower(a) == lower(b);
                    });
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code error;
  return fs::is_directory(AsPath(path), error);
}

std::optional<std::vector<std::string>> FilesWithExtension(const std::string& folder, const std::string& extension,
                                                           std::string& reason) {
  std::error_code error;
  std::vector<std::string> files;
  fs::directory_iterator entries(AsPath(folder), error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    std::error_code kind_error;
    if (!entries->is_regular_file(kind_error)) continue;
    const std::string name = AsName(entries->path().filename());
    if (EndsWithInAnyCase(name, extension)) files.push_back(AsName(entries->path()));
  }
  if (error) {
    reason = error.message();
    return std::nullopt;
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace stavix
