/*
 * Lists the files of a folder by the ending of their names and tells folders from other paths,
 * through the Windows API or POSIX calls as the build chooses. Both versions of the listing walk
 * the entries, test each name, put the folder before it and sort the paths last, since neither
 * system promises a useful order. A folder that cannot be opened gives nullopt with a reason,
 * while one without matches gives an empty list.
 */
#include "system/folder_listing.h"

#include <algorithm>
#include <cstring>

#ifdef _WIN32
// <windows.h> must come before the headers of the parts of the Windows API.
#include <windows.h>

#include "system/wide_text.h"
#include "system/windows_system.h"
#else
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

namespace stavix {

namespace {

bool EndsWithInAnyCase(const std::string& name, const std::string& ending) {
  // A shorter name must leave here, or the start computed below would lie before the name's first
  // byte.
  if (name.size() < ending.size()) return false;
  // Folds ASCII letters only, whatever the locale, so the bytes of other UTF-8 characters must
  // match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // For "TUNES.ABC" and ".abc" the comparison starts at 9 - 4 = 5, the dot.
  return std::equal(ending.begin(), ending.end(), name.end() - static_cast<std::ptrdiff_t>(ending.size()),
                    [&](char a, char b) { return lower(a) == lower(b); });
}

// The folder and a name in it; a folder given as "out/" (or "C:" on Windows) takes the name at once.
std::string Joined(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  constexpr const char* kSeparators = "/\\:";
  constexpr const char* kSeparator = "\\";
#else
  constexpr const char* kSeparators = "/";
  constexpr const char* kSeparator = "/";
#endif
  // The empty test comes first because back() on an empty string is undefined.
  if (folder.empty() || std::strchr(kSeparators, folder.back()) != nullptr) return folder + name;
  return folder + kSeparator + name;
}

}  // namespace

#ifdef _WIN32

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::vector<std::string>> FilesWithExtension(const std::string& folder, const std::string& extension,
                                                           std::string& reason) {
  const std::wstring pattern = WidePath(Joined(folder, "*"));
  WIN32_FIND_DATAW found = {};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    reason = ErrorText(GetLastError());
    return std::nullopt;
  }
  std::vector<std::string> files;
  do {
    // In a do-while, continue goes to the condition, so the search still moves on to the next
    // entry.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::wstring_view wide = found.cFileName;
    const std::string name = Utf8FromWide(std::u16string(wide.begin(), wide.end()));
    if (EndsWithInAnyCase(name, extension)) files.push_back(Joined(folder, name));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(files.begin(), files.end());
  return files;
}

#else

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<std::string>> FilesWithExtension(const std::string& folder, const std::string& extension,
                                                           std::string& reason) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::vector<std::string> files;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string name = entry->d_name;
    if (!EndsWithInAnyCase(name, extension)) continue;
    const std::string path = Joined(folder, name);
    struct stat info;
    // stat follows links, so a link to a regular file is listed, and an entry that cannot be
    // looked up is left out without failing the listing.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back(path);
  }
  ::closedir(entries);
  std::sort(files.begin(), files.end());
  return files;
}

#endif

}  // namespace stavix
