// Runs of the stavix program itself, in a fresh folder: exit statuses and
// what is left on disk.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTune = "X:1\nT:Kesh, The\nM:6/8\nL:1/8\nK:G\nGAG|\nBAB|\n";
constexpr const char* kUsageEnd = "<ABC Reference Number> is the ABC numeric X: reference.";

struct Process {
  int status = -1;
  std::string output;
};

std::string LastLine(const std::string& text) {
  std::string_view view = text;
  while (!view.empty() && view.back() == '\n') view.remove_suffix(1);
  std::size_t start = view.rfind('\n');
  return std::string(start == std::string_view::npos ? view : view.substr(start + 1));
}

class Binary : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("tune.abc", kTune);
  }

  // Starts stavix in the folder with these arguments, its standard output going to `output`.
  pid_t Start(const std::vector<std::string>& arguments, int output) const {
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(output, STDOUT_FILENO);
      if (::chdir(folder_.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(STAVIX_BINARY));
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(STAVIX_BINARY, argv.data());
      ::_exit(127);
    }
    return child;
  }

  // The exit code, or minus the signal that ended it.
  static int ExitStatus(pid_t child) {
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
  }

  // Runs stavix in the folder with these arguments.
  Process Run(const std::vector<std::string>& arguments) const {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    const pid_t child = Start(arguments, pipe_ends[1]);
    ::close(pipe_ends[1]);
    Process process;
    char block[4096];
    for (;;) {
      ssize_t n = ::read(pipe_ends[0], block, sizeof block);
      if (n <= 0) break;
      process.output.append(block, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    process.status = ExitStatus(child);
    return process;
  }

};

TEST_F(Binary, ExitStatuses) {
  fs::create_directory(folder_ / "book.abc");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string last_line;
    std::set<std::string> created;
  };
  const Case cases[] = {
      {{"tune", "out"}, 0, kUsageEnd, {}},
      {{"tune", "out", "1", "extra"}, 0, kUsageEnd, {}},
      {{"tune", "out", "abc"}, 0, kUsageEnd, {}},
      {{"missing", "out", "1"}, 1, "Error opening file (may not exist): missing.abc", {}},
      {{"book.abc", "out", "1"}, 1, "Error opening file (may not exist): book.abc", {}},
      {{"tune", "out", "9"}, 1, "Finding X: reference for song...No reference found for song #9.", {}},
      {{"tune", "out", "1"}, 0, "Done! File successfully written.", {"out.nw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " ... " + c.arguments.back());
    std::set<std::string> expected = Entries();
    expected.insert(c.created.begin(), c.created.end());
    const Process process = Run(c.arguments);
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line);
    EXPECT_EQ(Entries(), expected);
  }
  EXPECT_FALSE(ReadFile("out.nw").empty());
}

TEST_F(Binary, ExistingEntriesAreNeverOverwritten) {
  struct Case {
    const char* kind;
    void (*make)(const fs::path& folder);
  };
  const Case cases[] = {
      {"file", [](const fs::path& folder) { std::ofstream(folder / "out.nw") << "keep me"; }},
      {"directory",
       [](const fs::path& folder) {
         fs::create_directory(folder / "out.nw");
         std::ofstream(folder / "out.nw" / "inside") << "keep me";
       }},
      {"dangling link", [](const fs::path& folder) { fs::create_symlink("target.nw", folder / "out.nw"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    c.make(folder_);
    const std::set<std::string> before = Entries();
    const Process process = Run({"tune", "out", "1"});
    EXPECT_EQ(process.status, 1);
    EXPECT_EQ(LastLine(process.output), "Output file already found: \"out.nw\"  Not overwriting!");
    EXPECT_EQ(Entries(), before);
    const fs::path entry = folder_ / "out.nw";
    if (fs::is_symlink(entry)) {
      EXPECT_EQ(fs::read_symlink(entry), "target.nw");
    } else if (fs::is_directory(entry)) {
      EXPECT_EQ(ReadFile("out.nw/inside"), "keep me");
    } else {
      EXPECT_EQ(ReadFile("out.nw"), "keep me");
    }
    fs::remove_all(folder_ / "out.nw");
  }
}

TEST_F(Binary, OutputInAMissingFolder) {
  const Process process = Run({"tune", "missing/out", "1"});
  EXPECT_EQ(process.status, 1);
  EXPECT_EQ(LastLine(process.output), "Error creating file: missing/out.nw");
  EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
}

TEST_F(Binary, NamesAreUsedAsTyped) {
  fs::create_directory(folder_ / "dir.v");
  fs::create_directory(folder_ / "my.d");
  WriteFile("Song.abc", kTune);
  WriteFile("dir.v/Tune", kTune);
  struct Case {
    std::vector<std::string> arguments;
    std::string created;
  };
  const Case cases[] = {
      {{"Song", "Out", "1"}, "Out.nw"},
      {{"Song.abc", "OUT.NW", "1"}, "OUT.NW"},
      {{"dir.v/Tune", "Result", "1"}, "Result.nw"},
      {{"Song", "my.d/Result", "1"}, "my.d/Result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    std::set<std::string> expected = Entries();
    expected.insert(c.created);
    const Process process = Run(c.arguments);
    EXPECT_EQ(process.status, 0) << process.output;
    EXPECT_EQ(Entries(), expected);
  }
}

TEST_F(Binary, ControlCharactersOfTheFileNeverReachTheTerminal) {
  WriteFile("hostile.abc", "X:1\nT:\x1b]0;owned\x07\x1b[2J Reel\nK:G\x1b[H\nGAG|\n");
  const Process process = Run({"hostile", "out", "1"});
  EXPECT_EQ(process.status, 1);
  EXPECT_NE(process.output.find("     Title: ?]0;owned??[2J Reel\n"), std::string::npos) << process.output;
  EXPECT_EQ(LastLine(process.output), "Writing objects...Unknown key signature: \"?[h\"");
  for (const char c : process.output) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << int{c};
}

// Whether the process holds a file open in the folder, other than `except`:
// the output it is writing, which has no name there yet.
bool WritesInto(pid_t process, const fs::path& folder, const fs::path& except) {
  std::error_code error;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (error || target == except) continue;
    if (target.string().starts_with(folder.string() + "/")) return true;
  }
  return false;
}

TEST_F(Binary, ASignalWhileWritingLeavesNoFile) {
  const Process usage = Run({});
  std::size_t banner_length = 0;
  for (int line = 0; line < 8; ++line) banner_length = usage.output.find('\n', banner_length) + 1;
  struct Case {
    int signal_number;
    int status;  // minus the signal for one that cannot be caught
  };
  const Case cases[] = {{SIGINT, 1},  {SIGTERM, 1}, {SIGHUP, 1},  {SIGQUIT, 1}, {SIGUSR1, 1},
                        {SIGUSR2, 1}, {SIGALRM, 1}, {SIGXCPU, 1}, {SIGKILL, -SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::strsignal(c.signal_number));
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    const int capacity = ::fcntl(pipe_ends[1], F_SETPIPE_SZ, 1);  // rounded up to one page
    if (capacity < 0 || static_cast<std::size_t>(capacity) <= banner_length) {
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
      GTEST_SKIP() << "the pipe size cannot be set";
    }
    // Only the banner fits into the pipe, so the run stands still at its next
    // line, printed once the output file has been created.
    const std::string filler(static_cast<std::size_t>(capacity) - banner_length, '.');
    ASSERT_EQ(::write(pipe_ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    const pid_t child = Start({"tune", "out", "1"}, pipe_ends[1]);
    ::close(pipe_ends[1]);
    bool running = true;
    bool writing = false;
    for (int poll = 0; poll < 2000 && running && !writing; ++poll) {
      ::usleep(5000);
      running = ::waitpid(child, nullptr, WNOHANG) == 0;
      writing = WritesInto(child, folder_, folder_ / "tune.abc");
    }
    EXPECT_TRUE(running) << "the run did not wait for its console";
    EXPECT_TRUE(writing) << "the run made no output";
    ::kill(child, c.signal_number);
    EXPECT_EQ(ExitStatus(child), c.status);
    EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
    ::close(pipe_ends[0]);
  }
}

}  // namespace
}  // namespace stavix
