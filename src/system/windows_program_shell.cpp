// <windows.h> must come before the headers of the parts of the Windows API.
#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <atomic>
#include <string>

#include "system/program_shell.h"
#include "system/wide_text.h"
#include "system/windows_system.h"

namespace stavix {

namespace {

// The error of the first failed write to standard output; 0 while none failed.
std::atomic<DWORD> output_fault{0};

// A console gets the text as characters, whatever its code page: the UTF-8 of
// names and titles, and the Latin-1 of older ABC files, show as written. A
// file or a pipe gets the bytes as they are, the same bytes as on Linux.
// Every byte, or the error of the write that failed.
DWORD WriteStandardHandle(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty()) return 0;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::u16string wide = WideText(text);
    std::u16string_view rest = wide;
    while (!rest.empty()) {
      std::size_t piece = std::min<std::size_t>(rest.size(), 8192);
      if (piece < rest.size() && rest[piece - 1] >= 0xD800 && rest[piece - 1] <= 0xDBFF) --piece;  // keep pairs whole
      DWORD written = 0;
      if (!WriteConsoleW(handle, rest.data(), static_cast<DWORD>(piece), &written, nullptr)) return GetLastError();
      if (written == 0) return ERROR_WRITE_FAULT;
      rest.remove_prefix(written);
    }
    return 0;
  }
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
    if (!WriteFile(handle, text.data(), wanted, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    text.remove_prefix(written);
  }
  return 0;
}

}  // namespace

void OpenClosedStandardStreams() {}  // files get handles of their own

void WriteStandardOutput(std::string_view text) {
  const DWORD error = WriteStandardHandle(STD_OUTPUT_HANDLE, text);
  DWORD none = 0;
  if (error != 0) output_fault.compare_exchange_strong(none, error);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view argument = wide[i];
    arguments.push_back(Utf8FromWide(std::u16string(argument.begin(), argument.end())));
  }
  LocalFree(wide);
  return arguments;
}

void WriteStandardError(std::string_view text) { WriteStandardHandle(STD_ERROR_HANDLE, text); }

// Every write went straight to the handle: there is nothing left to flush.
int ProgramStatus(std::string_view program, int status) {
  const DWORD fault = output_fault.load();
  if (fault == 0) return status;
  WriteStandardError(std::string(program) + ": cannot write to standard output: " + ErrorText(fault) + "\n");
  return 1;
}

// The bar redraws its line with terminal control sequences, which a console
// follows once asked to; an old console that cannot gets no bar.
bool StandardErrorIsTerminal() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

// The console's process list holds every process attached to it: only this
// one when Explorer made the console for it, a shell too when started from one.
bool HasConsoleOfItsOwn() {
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKeyBeforeClosing() {
  WriteStandardOutput("\nPress a key to close this window.\n");
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);  // keys pressed while it ran do not count
  for (;;) {
    INPUT_RECORD record = {};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

bool MakeFolder(const std::string& folder, std::string& error) {
  const std::wstring path = WidePath(folder);
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  const DWORD code = GetLastError();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return true;
  error = code == ERROR_ALREADY_EXISTS ? "not a folder" : ErrorText(code);
  return false;
}

}  // namespace stavix
