/*
 * Turns UTF-8 names into paths for the wide calls, and error codes into text. A short name passes
 * through unchanged, while a long one is first made absolute and then prefixed. Error codes go
 * through a fixed table first, and only the rest are looked up in the system's messages.
 */
#include "system/windows_system.h"

#include <string_view>

#include "system/wide_text.h"

namespace stavix {

namespace {

// Below this length every wide call takes the name as it is (the limit of a
// folder name is 12 short of MAX_PATH, room for an 8.3 name).
constexpr std::size_t kClassicPathLimit = MAX_PATH - 12;

std::wstring AsWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// On success the returned length leaves out the terminator, so it is below the buffer size.
// Otherwise it is the size needed, terminator included, and the loop retries with that.
std::wstring FullPath(const std::wstring& name) {
  std::wstring full(name.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return name;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::wstring WidePath(const std::string& name) {
  std::wstring wide = AsWide(WideText(name));
  if (wide.size() < kClassicPathLimit || wide.starts_with(L"\\\\?\\")) return wide;
  const std::wstring full = FullPath(wide);
  // The prefix turns off the usual path parsing, so it goes only on a full path; device paths stay
  // as they are.
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  // The share's two leading backslashes are dropped: \\server\share\a becomes
  // \\?\UNC\server\share\a.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "Permission denied";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return "File exists";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_DIRECTORY:
      return "Is a directory";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return "Broken pipe";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "Cannot allocate memory";
    default:
      break;
  }
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string wide(reinterpret_cast<const char16_t*>(buffer), length);
  LocalFree(buffer);
  // System messages end in a full stop and a line break, which would split the caller's line.
  while (!wide.empty() &&
         (wide.back() == u'\n' || wide.back() == u'\r' || wide.back() == u' ' || wide.back() == u'.')) {
    wide.pop_back();
  }
  // No message was found, so the number is given instead.
  if (wide.empty()) return "Windows error " + std::to_string(error);
  return Utf8FromWide(wide);
}

}  // namespace stavix
