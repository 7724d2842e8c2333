// The Windows stavix program itself, started the Windows way (a wide command
// line, a working folder, standard output on a pipe) in a fresh folder: names
// as typed, entries it never overwrites, and Ctrl-C through the console
// control event erasing the unfinished output.
#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <psapi.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/memory_run.h"
#include "support/temp_folder.h"
#include "system/wide_text.h"
#include "system/windows_system.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTune = "X:1\nT:Kesh, The\nM:6/8\nL:1/8\nK:G\nGAG|\nBAB|\ndBd|\n";
constexpr DWORD kPatience = 60000;  // ms; only a guard against a run that hangs
constexpr DWORD kPipeCapacity = 4096;

std::wstring Wide(std::string_view text) {
  const std::u16string wide = WideText(text);
  return std::wstring(wide.begin(), wide.end());
}

fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// The programs, found while the working folder is still the build's.
const std::wstring& StavixProgram() {
  static const std::wstring program = fs::absolute(STAVIX_BINARY).wstring();
  return program;
}

const std::wstring& StavixAllProgram() {
  static const std::wstring program = fs::absolute(STAVIX_ALL_BINARY).wstring();
  return program;
}

// stavix built to take at most 1 MiB from a pipe (tests/driver/small_input_limit.cpp).
const std::wstring& SmallInputProgram() {
  static const std::wstring program = fs::absolute(STAVIX_SMALL_INPUT_BINARY).wstring();
  return program;
}

// One argument of a command line, quoted as the C runtime reads it back.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  explicit Pipe(DWORD capacity) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&read, &write, &inherited, capacity)) read = write = nullptr;
    if (read != nullptr) SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  }
  ~Pipe() {
    CloseWrite();
    if (read != nullptr) CloseHandle(read);
  }
  void CloseWrite() {
    if (write != nullptr) CloseHandle(write);
    write = nullptr;
  }
  std::string ReadToEnd() const {
    std::string text;
    char block[4096];
    DWORD n = 0;
    while (ReadFile(read, block, sizeof block, &n, nullptr) && n > 0) text.append(block, n);
    return text;
  }
};

struct Process {
  DWORD status = 259;
  std::string output;
};

std::string LastLine(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

class WindowsProgram : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("tune.abc", kTune);
  }

  // Starts stavix in the folder, in a process group of its own, its standard
  // output on `output`.
  PROCESS_INFORMATION Start(const std::vector<std::string>& arguments, HANDLE output,
                            const std::wstring& program = StavixProgram(), HANDLE errors = nullptr) const {
    std::wstring command = Quoted(program);
    for (const std::string& argument : arguments) command += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors != nullptr ? errors : output;
    PROCESS_INFORMATION process = {};
    const std::wstring folder = folder_.wstring();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        folder.c_str(), &startup, &process)) {
      ADD_FAILURE() << "cannot start stavix: error " << GetLastError();
    }
    return process;
  }

  static DWORD Finish(const PROCESS_INFORMATION& process) {
    DWORD status = 259;
    if (WaitForSingleObject(process.hProcess, kPatience) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "stavix did not end";
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, kPatience);
    }
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
  }

  Process Run(const std::vector<std::string>& arguments, const std::wstring& program = StavixProgram()) const {
    Pipe console(64 * 1024);
    const PROCESS_INFORMATION started = Start(arguments, console.write, program);
    console.CloseWrite();
    Process process;
    process.output = console.ReadToEnd();
    process.status = Finish(started);
    return process;
  }
};

TEST_F(WindowsProgram, NamesInAnyLanguageAsTyped) {
  const MemoryRun expected = RunInMemory(kTune, "1");
  ASSERT_EQ(expected.status, 0);
  struct Case {
    std::string input;
    std::vector<std::string> arguments;
    std::string created;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9 M\xC3\xBCller.abc",
       {"Caf\xC3\xA9 M\xC3\xBCller", "Sortie \xC3\xA9t\xC3\xA9", "1"},
       "Sortie \xC3\xA9t\xC3\xA9.nw"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.abc", {"\xE6\x97\xA5\xE6\x9C\xAC.abc", "\xE6\x9B\xB2", "$1"}, "\xE6\x9B\xB2.nw"},
      {"tune.abc", {"tune", "with \"quote\" and trailing\\x", "1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    if (c.input != "tune.abc") testing::WriteWholeFile(folder_ / FromUtf8(c.input), kTune);
    const Process process = Run(c.arguments);
    if (c.created.empty()) {  // no Windows name holds a quote
      EXPECT_EQ(process.status, 1u);
      EXPECT_EQ(LastLine(process.output),
                "Error creating file: " + c.arguments[1] + ".nw (" + ErrorText(ERROR_INVALID_NAME) + ")");
      continue;
    }
    EXPECT_EQ(process.status, 0u) << process.output;
    EXPECT_NE(process.output.find("Creating file: \"" + c.created + "\""), std::string::npos) << process.output;
    EXPECT_EQ(LastLine(process.output), "Done! File successfully written.");
    const std::string bytes = testing::ReadWholeFile(folder_ / FromUtf8(c.created));
    EXPECT_EQ(bytes, std::string(expected.output.begin(), expected.output.end()));
  }
}

TEST_F(WindowsProgram, ExistingEntriesMissingFoldersAndUsage) {
  WriteFile("taken.nw", "keep me");
  fs::create_directory(folder_ / "folder.nw");
  struct Case {
    std::vector<std::string> arguments;
    DWORD status;
    std::string last_line;
  };
  const Case cases[] = {
      {{"tune", "taken", "1"}, 1, "Output file already found: \"taken.nw\"  Not overwriting!"},
      {{"tune", "folder.nw", "1"}, 1, "Output file already found: \"folder.nw\"  Not overwriting!"},
      {{"tune", "missing\\out", "1"}, 1, "Error creating file: missing\\out.nw (No such file or directory)"},
      {{"missing", "out", "1"}, 1, "Error opening file (may not exist): missing.abc"},
      {{"tune", "out", "7"}, 1, "Finding X: reference for song...No reference found for song #7."},
      {{"tune", "out", "one"}, 0, "<ABC Reference Number> is the ABC numeric X: reference."},
      {{"tune", "out"}, 0, "<ABC Reference Number> is the ABC numeric X: reference."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_line);
    const Process process = Run(c.arguments);
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line) << process.output;
    EXPECT_EQ(Entries(), (std::set<std::string>{"folder.nw", "taken.nw", "tune.abc"}));
    EXPECT_EQ(ReadFile("taken.nw"), "keep me");
  }
}

// The right tune or a message: a line of a text block that looks like an X:
// line starts no tune, and a number past 65535 finds only the tune that holds
// it exactly, never one it equals modulo 65536; stavix-all.exe reads the book
// as stavix.exe does.
TEST_F(WindowsProgram, TheRightTuneOrAMessage) {
  const std::string abc =
      "X:65537\nT:Far\nK:G\nGAG|\n\n"
      "X:1\nT:One\nL:1/8\nK:G\nGAG|\n%%begintext\nX: marks the spot\n%%endtext\nBAB|\n\n"
      "X:2\nT:Two\nK:D\ndef|\n";
  WriteFile("book.abc", abc);
  struct Case {
    const char* number;
    DWORD status;
    std::string last_line;
  };
  const Case cases[] = {
      {"1", 0, "Done! File successfully written."},
      {"2", 0, "Done! File successfully written."},
      {"65537", 0, "Done! File successfully written."},
      {"131073", 1, "Finding X: reference for song...No reference found for song #131073."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const std::string name = std::string("tune") + c.number + ".nw";
    const Process process = Run({"book.abc", name, c.number});
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line) << process.output;
    const MemoryRun expected = RunInMemory(abc, c.number);
    EXPECT_EQ(fs::exists(folder_ / name), expected.output_left);
    if (expected.output_left) {
      EXPECT_EQ(ReadFile(name), std::string(expected.output.begin(), expected.output.end()));
    }
  }
  const Process all = Run({"book.abc", "all"}, StavixAllProgram());
  EXPECT_EQ(all.status, 0u);
  EXPECT_EQ(all.output, "3 tunes: 3 converted, 0 failed, 0 skipped.\n");
  EXPECT_EQ(ReadFile("all/1.nw"), ReadFile("tune1.nw"));
  EXPECT_EQ(ReadFile("all/2.nw"), ReadFile("tune2.nw"));
  EXPECT_EQ(ReadFile("all/65537.nw"), ReadFile("tune65537.nw"));
}

// A name Windows cannot hold, or one with no file part, is refused before
// the conversion, with the reason; none leaves a file.
TEST_F(WindowsProgram, NamesNoFileCanHaveAreRefusedFirst) {
  fs::create_directory(folder_ / "dir");
  const std::string invalid = " (" + ErrorText(ERROR_INVALID_NAME) + ")";
  const std::string long_name(300, 'x');
  struct Case {
    std::string output;
    std::string last_line;
  };
  const Case cases[] = {
      {"x?", "Error creating file: x?.nw" + invalid},
      {"x*", "Error creating file: x*.nw" + invalid},
      {"x<", "Error creating file: x<.nw" + invalid},
      {"x>", "Error creating file: x>.nw" + invalid},
      {"x|", "Error creating file: x|.nw" + invalid},
      {"x\"", "Error creating file: x\".nw" + invalid},
      {"dir\\x:y", "Error creating file: dir\\x:y.nw" + invalid},
      {long_name, "Error creating file: " + long_name + ".nw (File name too long)"},
      {"", "Error creating file:  (no file name)"},
      {"dir\\", "Error creating file: dir\\ (no file name)"},
      {"dir/", "Error creating file: dir/ (no file name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.output + "\"");
    const Process process = Run({"tune", c.output, "1"});
    EXPECT_EQ(process.status, 1u);
    EXPECT_EQ(LastLine(process.output), c.last_line);
    EXPECT_EQ(process.output.find("Finding X:"), std::string::npos) << process.output;
    EXPECT_EQ(Entries(), (std::set<std::string>{"dir", "tune.abc"}));
  }
}

// The server end of a named pipe, fed from a thread of its own: the tune,
// then comment lines, `length` bytes in all, until the reader closes it.
// With every byte sent it measures the memory of the process that reads them.
class NamedPipeFeeder {
 public:
  NamedPipeFeeder(const std::wstring& name, std::size_t length)
      : pipe_(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64 * 1024, 0, 0,
                               nullptr)),
        name_(name) {
    if (pipe_ != INVALID_HANDLE_VALUE) thread_ = std::thread([this, length] { Feed(length); });
  }
  bool made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // The process whose memory is measured.
  void Watch(HANDLE reader) {
    const std::lock_guard<std::mutex> lock(mutex_);
    reader_ = reader;
    watched_.notify_all();
  }
  // Ends the feeding, a run that never opened the pipe included.
  void Stop() {
    if (!thread_.joinable()) return;
    Watch(nullptr);
    // A reader of our own lets a wait for one end; closed at once, it stops the writes.
    const HANDLE reader = CreateFileW(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    thread_.join();
  }
  ~NamedPipeFeeder() {
    Stop();
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  // The memory the reader had committed once every byte was sent, in bytes.
  std::size_t memory_when_sent() const { return memory_; }

 private:
  HANDLE pipe_;
  std::wstring name_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable watched_;
  std::optional<HANDLE> reader_;
  std::size_t memory_ = 0;

  void Feed(std::size_t length) {
    if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
    const std::string tune = std::string(kTune) + "\n";
    const std::string filler = std::string(1023, '%') + "\n";
    std::size_t written = 0;
    for (std::string_view piece = tune; written < length; piece = filler) {
      piece = piece.substr(0, std::min(piece.size(), length - written));
      DWORD n = 0;
      if (!WriteFile(pipe_, piece.data(), static_cast<DWORD>(piece.size()), &n, nullptr) || n == 0) return;
      written += n;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      watched_.wait(lock, [&] { return reader_.has_value(); });
      PROCESS_MEMORY_COUNTERS memory = {};
      if (*reader_ != nullptr && GetProcessMemoryInfo(*reader_, &memory, sizeof memory)) {
        memory_ = memory.PagefileUsage;
      }
    }
    FlushFileBuffers(pipe_);  // every byte read before the end
    DisconnectNamedPipe(pipe_);
  }
};

// A pipe is copied into a temporary file, not taken into memory: 64 MiB of
// it cost a few MiB; and what is taken from it is bounded, as on Linux (1 MiB
// in a test build of stavix, 1 GiB in the program).
TEST_F(WindowsProgram, APipeIsCopiedAndBounded) {
  const MemoryRun expected = RunInMemory(kTune, "1");
  ASSERT_EQ(expected.status, 0);
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string too_long =
      "Error reading from .ABC file. (the input holds more than 1 MiB, the most taken from a pipe or a device)";
  struct Case {
    const std::wstring* program;
    std::size_t piped;
    DWORD status;
    std::string last_line;
  };
  const Case cases[] = {
      {&StavixProgram(), 64 * kMiB, 0, "Done! File successfully written."},
      {&SmallInputProgram(), kMiB, 0, "Done! File successfully written."},
      {&SmallInputProgram(), kMiB + 1, 1, too_long},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.piped) + " bytes");
    const std::string pipe =
        "\\\\.\\pipe\\stavix-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++run);
    NamedPipeFeeder feeder(Wide(pipe), c.piped);
    ASSERT_TRUE(feeder.made()) << GetLastError();
    const std::string output = "out" + std::to_string(run);
    Pipe console(64 * 1024);
    const PROCESS_INFORMATION started = Start({pipe, output, "1"}, console.write, *c.program);
    console.CloseWrite();
    feeder.Watch(started.hProcess);
    const std::string text = console.ReadToEnd();
    EXPECT_EQ(Finish(started), c.status) << text;
    feeder.Stop();
    EXPECT_EQ(LastLine(text), c.last_line);
    EXPECT_LT(feeder.memory_when_sent(), 16 * kMiB);
    if (c.status == 0) {
      EXPECT_EQ(testing::ReadWholeFile(folder_ / (output + ".nw")),
                std::string(expected.output.begin(), expected.output.end()));
    }
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"out1.nw", "out2.nw", "tune.abc"}));
}

// Ctrl-Break and closing the console window reach the same handler, but Wine
// delivers neither to a program, so only Ctrl-C is sent here.
TEST_F(WindowsProgram, CtrlCErasesTheUnfinishedOutput) {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "no console to send Ctrl-C through (tests/windows/wine_test runs this on a terminal)";
  }
  const Process usage = Run({});
  std::size_t banner_length = 0;
  for (int line = 0; line < 8; ++line) banner_length = usage.output.find('\n', banner_length) + 1;
  ASSERT_LT(banner_length, kPipeCapacity);

  // Only the banner fits into the pipe, so the run stands still at its next
  // line, printed once the output has been created.
  Pipe console(kPipeCapacity);
  const std::string filler(kPipeCapacity - banner_length, '.');
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(console.write, filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr));
  const PROCESS_INFORMATION started = Start({"tune", "out", "1"}, console.write);
  bool running = true;
  for (int poll = 0; poll < 2000 && running && Entries().size() < 2; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running = WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT;
  }
  EXPECT_TRUE(running) << "the run did not wait for its console";
  EXPECT_EQ(Entries().size(), 2u) << "no output under way";
  EXPECT_FALSE(fs::exists(folder_ / "out.nw")) << "an unfinished output has its name";
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, started.dwProcessId)) << GetLastError();
  EXPECT_EQ(Finish(started), 1u);
  EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
}

// stavix-all interrupted says so, with the files written, all of them whole.
TEST_F(WindowsProgram, CtrlCStopsACollectionAndSaysHowFarItCame) {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    GTEST_SKIP() << "no console to send Ctrl-C through (tests/windows/wine_test runs this on a terminal)";
  }
  const MemoryRun expected = RunInMemory(kTune, "1");
  ASSERT_EQ(expected.status, 0);
  // Tune 11 fails: its report line finds the console full and the run stands
  // still there, its 19 other files written.
  const std::string body = std::string(kTune).substr(std::string(kTune).find('\n') + 1);
  std::string book;
  for (int number = 1; number <= 20; ++number) {
    book += "X:" + std::to_string(number) + "\n" + (number == 11 ? "T:Broken\nL:1/3\nK:G\nabc|\n" : body) + "\n";
  }
  WriteFile("book.abc", book);
  Pipe console(kPipeCapacity);
  const std::string filler(kPipeCapacity - 1, '.');
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(console.write, filler.data(), static_cast<DWORD>(filler.size()), &written, nullptr));
  Pipe errors(64 * 1024);
  const PROCESS_INFORMATION started = Start({"book.abc", "all"}, console.write, StavixAllProgram(), errors.write);
  errors.CloseWrite();
  const auto files_written = [&] {
    std::size_t files = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "all", error)) {
      files += entry.path().extension() == ".nw" ? 1 : 0;
    }
    return files;
  };
  bool running = true;
  for (int poll = 0; poll < 4000 && running && files_written() < 19; ++poll) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running = WaitForSingleObject(started.hProcess, 0) == WAIT_TIMEOUT;
  }
  ASSERT_TRUE(running) << "the run did not wait for its console";
  ASSERT_EQ(files_written(), 19u);
  ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, started.dwProcessId)) << GetLastError();
  EXPECT_EQ(Finish(started), 1u);
  EXPECT_EQ(errors.ReadToEnd(),
            "stavix-all: interrupted by Ctrl-C with 19 files written; a re-run converts the rest (the tunes whose "
            "files exist are skipped)\n");
  for (int number = 1; number <= 20; ++number) {
    if (number == 11) continue;
    EXPECT_EQ(ReadFile("all/" + std::to_string(number) + ".nw"),
              std::string(expected.output.begin(), expected.output.end()));
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Started as Explorer starts a program, in a console of its own, with an ABC
// file dropped on it: stavix-all converts every tune into a folder beside
// the file; then it waits for a key before its window closes. (Wine's new
// consoles have neither screen nor keyboard: the console text fails, status
// 1, and the wait ends at once; so the status is not checked here.)
TEST_F(WindowsProgram, ADroppedFileOnStavixAllConvertsEveryTuneBesideIt) {
  WriteFile("book.abc", "X:1\nT:One\nK:G\nGAB|\n\nX:2\nT:Two\nK:D\nDEF|\n\nX:1\nT:Again\nK:C\nCDE|\n");
  struct Case {
    const std::wstring* program;
    std::vector<std::string> arguments;
    std::set<std::string> entries;  // what is in the folder after the run
  };
  const std::set<std::string> converted = {
      "book.abc", "tune.abc", "book NW files", "book NW files\\1.nw", "book NW files\\1-2.nw", "book NW files\\2.nw"};
  const std::string book = (folder_ / "book.abc").string();
  const Case cases[] = {
      {&StavixAllProgram(), {book}, converted},
      {&StavixAllProgram(), {}, converted},   // a double-click: the usage and what to do
      {&StavixProgram(), {book}, converted},  // the usage, then the tunes listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "double-click" : "dropped file");
    std::wstring command = Quoted(*c.program);
    for (const std::string& argument : c.arguments) command += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const std::wstring folder = folder_.wstring();
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                               folder.c_str(), &startup, &process))
        << GetLastError();
    for (int poll = 0; poll < 6000 && Entries() != c.entries; ++poll) Sleep(5);
    EXPECT_EQ(Entries(), c.entries);
    if (WaitForSingleObject(process.hProcess, 1000) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 0);  // waiting for a key: pressed
    }
    Finish(process);
  }
  EXPECT_EQ(ReadFile("book NW files/1-2.nw"), [] {
    const MemoryRun run = RunInMemory("X:1\nT:Again\nK:C\nCDE|\n", "1");
    return std::string(run.output.begin(), run.output.end());
  }());
}

}  // namespace
}  // namespace stavix
