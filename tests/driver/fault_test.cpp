// Faults met by the stavix program itself, in a fresh folder: writes that fail
// part-way, signals while it waits on its input, an output folder it may not
// write into, and an entry that appears just before the create. Whatever
// happens, the run ends with status 1 and leaves nothing wrong behind.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/memory_run.h"
#include "inspect/nw_svg.h"
#include "nwfile/nw_reader.h"
#include "support/nw_files.h"
#include "support/temp_folder.h"
#include "testing/run_checks.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kTune = "X:1\nT:Kesh, The\nM:6/8\nL:1/8\nK:G\nGAG|\nBAB|\ndBd|\n";
constexpr const char* kAlreadyFound = "Output file already found: \"out.nw\"  Not overwriting!";

// Only a guard against a run that hangs; every wait ends on its condition long before.
constexpr auto kPatience = std::chrono::seconds(120);

// Exit codes of the child when it could not be set up as asked (stavix itself uses 0 and 1).
constexpr int kSetupFailed = 125;
constexpr int kCannotSwitchUser = 124;
constexpr int kFolderStillWritable = 123;
constexpr int kExecFailed = 127;
constexpr int kCannotMount = 122;

constexpr uid_t kNobody = 65534;

// Address space enough for any run of the programs on any input, far less
// than a whole huge input would take. The sanitizers reserve terabytes of
// address space, so their builds run without the limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif
constexpr rlim_t kMemoryLimit = kSanitized ? RLIM_INFINITY : rlim_t{256} << 20;

// The sanitizers' runtime opens a pipe of its own to look at memory, which a
// run left a handful of descriptors cannot open: their builds run with no
// fewer than this.
constexpr rlim_t kFewestDescriptors = kSanitized ? 32 : 0;

// How the child is prepared before it becomes the program.
struct ChildSetup {
  std::string program = STAVIX_BINARY;
  std::vector<int> closed;  // standard descriptors closed when it starts
  rlim_t file_size_limit = RLIM_INFINITY;
  rlim_t memory_limit = RLIM_INFINITY;  // of its address space; see kMemoryLimit
  rlim_t descriptor_limit = RLIM_INFINITY;
  bool as_nobody = false;                // when the test runs as root
  std::string unwritable_folder;         // checked, as the child, before stavix starts
  std::vector<std::string> environment;  // NAME=value, over the test's own
  bool errors_to_output = false;         // standard error goes where standard output goes
  std::string output_file;               // standard output opened on this file, standard error on the pipe
  std::string errors_file;               // standard error written into this file, made anew
  // A file system of its own of this many bytes, mounted on the folder's
  // "tmp" for the run only (in a mount namespace of its own); 0 for none.
  std::size_t small_temporary_folder = 0;
};

struct Process {
  int status = -1;  // the exit code, or minus the signal that ended it
  std::string output;
};

std::string LastLine(const std::string& text) {
  std::string_view view = text;
  while (!view.empty() && view.back() == '\n') view.remove_suffix(1);
  const std::size_t start = view.rfind('\n');
  return std::string(start == std::string_view::npos ? view : view.substr(start + 1));
}

bool WaitFor(const std::function<bool()>& condition) {
  const Clock::time_point deadline = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    ::usleep(2000);
  }
  return true;
}

// The file layer a run gets: the file system's own, which makes unnamed
// files, or one without them, where outputs are written under hidden names.
enum class FileLayer { kUnnamed, kHiddenName };

// LD_PRELOAD for these libraries, and for the layer without unnamed files.
std::vector<std::string> Preloading(FileLayer layer, std::vector<std::string> libraries) {
  if (layer == FileLayer::kHiddenName) libraries.push_back(STAVIX_NO_TMPFILE_SHIM);
  if (libraries.empty()) return {};
  std::string preload = "LD_PRELOAD=";
  for (const std::string& library : libraries) preload += (preload.back() == '=' ? "" : ":") + library;
  // A preloaded library comes before the AddressSanitizer runtime in a sanitizer build.
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  return {preload,
          std::string("ASAN_OPTIONS=") + (asan_options != nullptr ? asan_options : "") + ":verify_asan_link_order=0"};
}

// The test's environment with `extra` set over it.
std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    bool replaced = false;
    for (const std::string& own : extra) {
      replaced = replaced || variable.substr(0, variable.find('=') + 1) == own.substr(0, own.find('=') + 1);
    }
    if (!replaced) result.emplace_back(variable);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// What the child needs to mount a small file system for itself, made before the fork.
struct SmallFolderMount {
  std::string folder;
  std::string size_option;
  std::string uid_map;
  std::string gid_map;
};

bool WriteWhole(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && written;
}

// In the child: a mount namespace of its own (in a user namespace of its
// own when it may not make one otherwise), then a tmpfs on the folder.
bool MountSmallFolder(const SmallFolderMount& mount) {
  if (::unshare(CLONE_NEWNS) != 0) {
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteWhole("/proc/self/setgroups", "deny") ||
        !WriteWhole("/proc/self/uid_map", mount.uid_map) || !WriteWhole("/proc/self/gid_map", mount.gid_map)) {
      return false;
    }
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", mount.folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, mount.size_option.c_str()) == 0;
}

class Faults : public testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    WriteFile("tune.abc", kTune);
  }

  // Starts the program in the folder, its standard output going to `output`.
  pid_t Start(const std::vector<std::string>& arguments, const ChildSetup& setup, int output) const {
    std::vector<std::string> argument_strings{setup.program};
    argument_strings.insert(argument_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = Environment(setup.environment);
    std::vector<char*> argv = Pointers(argument_strings);
    std::vector<char*> envp = Pointers(environment);
    const std::string folder = folder_.string();
    SmallFolderMount small_folder;
    if (setup.small_temporary_folder != 0) {
      fs::create_directory(folder_ / "tmp");
      small_folder = {(folder_ / "tmp").string(), "size=" + std::to_string(setup.small_temporary_folder),
                      "0 " + std::to_string(::getuid()) + " 1", "0 " + std::to_string(::getgid()) + " 1"};
    }
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (setup.small_temporary_folder != 0 && !MountSmallFolder(small_folder)) ::_exit(kCannotMount);
    // The child: only calls that are safe after a fork from here on.
    if (::dup2(output, STDOUT_FILENO) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(kSetupFailed);
    if (setup.errors_to_output && ::dup2(output, STDERR_FILENO) < 0) ::_exit(kSetupFailed);
    if (!setup.errors_file.empty()) {
      const int file = ::open(setup.errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (file < 0 || ::dup2(file, STDERR_FILENO) < 0) ::_exit(kSetupFailed);
    }
    if (!setup.output_file.empty()) {
      const int file = ::open(setup.output_file.c_str(), O_WRONLY);
      if (file < 0 || ::dup2(output, STDERR_FILENO) < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(kSetupFailed);
    }
    if (setup.file_size_limit != RLIM_INFINITY) {
      struct rlimit limit;
      if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kSetupFailed);
      limit.rlim_cur = setup.file_size_limit;
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(kSetupFailed);
    }
    if (setup.memory_limit != RLIM_INFINITY) {
      struct rlimit limit;
      if (::getrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kSetupFailed);
      limit.rlim_cur = setup.memory_limit;
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(kSetupFailed);
    }
    if (setup.descriptor_limit != RLIM_INFINITY) {
      struct rlimit limit;
      if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(kSetupFailed);
      // Only the standard descriptors go on: whatever started the test may have left others open.
      for (int fd = STDERR_FILENO + 1; fd < static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536)); ++fd) {
        ::close(fd);
      }
      limit.rlim_cur = setup.descriptor_limit;
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(kSetupFailed);
    }
    ::signal(SIGXFSZ, SIG_DFL);  // the program must keep itself alive on an oversize write
    if (setup.as_nobody &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::getuid() != kNobody)) {
      ::_exit(kCannotSwitchUser);
    }
    if (!setup.unwritable_folder.empty() && ::access(setup.unwritable_folder.c_str(), W_OK) == 0) {
      ::_exit(kFolderStillWritable);
    }
    for (const int fd : setup.closed) ::close(fd);
    ::execve(setup.program.c_str(), argv.data(), envp.data());
    ::_exit(kExecFailed);
  }

  // Collects the child's output until it ends, and its exit status.
  static Process Finish(pid_t child, int output) {
    Process process;
    const Clock::time_point deadline = Clock::now() + kPatience;
    for (;;) {
      struct pollfd ready = {output, POLLIN, 0};
      if (::poll(&ready, 1, 1000) < 0 && errno != EINTR) break;
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end";
        ::kill(child, SIGKILL);
        break;
      }
      if (ready.revents == 0) continue;
      char block[4096];
      const ssize_t n = ::read(output, block, sizeof block);
      if (n <= 0) break;
      process.output.append(block, static_cast<std::size_t>(n));
    }
    ::close(output);
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    process.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
    return process;
  }

  Process Run(const std::vector<std::string>& arguments, const ChildSetup& setup = {}) const {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    const pid_t child = Start(arguments, setup, pipe_ends[1]);
    ::close(pipe_ends[1]);
    return Finish(child, pipe_ends[0]);
  }
};

TEST_F(Faults, AWriteThatFailsPartWayLeavesNoFile) {
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  const rlim_t size = whole.output.size();
  ASSERT_GT(size, 22u + 2 * 22u);
  struct Case {
    rlim_t limit;
    std::string last_line;
  };
  const Case cases[] = {
      {0, "Writing main staff information...Error writing to .NW file."},
      {21, "Writing main staff information...Error writing to .NW file."},
      {22, "Writing individual staves...Error writing to file!"},
      {size - 1, "Writing objects...Error writing to file!"},
      {size, "Done! File successfully written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("file size limit " + std::to_string(c.limit));
    ChildSetup setup;
    setup.file_size_limit = c.limit;
    const Process process = Run({"tune", "out", "1"}, setup);
    EXPECT_EQ(LastLine(process.output), c.last_line) << process.output;
    if (c.limit < size) {
      EXPECT_EQ(process.status, 1);
      EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
    } else {
      EXPECT_EQ(process.status, 0);
      const std::string written = ReadFile("out.nw");
      EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), whole.output);
      fs::remove(folder_ / "out.nw");
    }
  }
}

TEST_F(Faults, SignalsWhileWaitingOnTheInputLeaveNoFile) {
  fs::remove(folder_ / "tune.abc");
  ASSERT_EQ(::mkfifo((folder_ / "tune.abc").c_str(), 0600), 0);
  const std::string partial_tune = "X:1\nT:Kesh, The\nM:6/8\nL:1/8\nK:G\nGAG|";
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    const pid_t child = Start({"tune", "out", "1"}, {}, pipe_ends[1]);
    ::close(pipe_ends[1]);
    // The FIFO opens for writing only once the run has opened it for reading.
    int writer = -1;
    const bool opened = WaitFor([&] {
      writer = ::open((folder_ / "tune.abc").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return writer >= 0 || ::waitpid(child, nullptr, WNOHANG) != 0;
    });
    if (!opened || writer < 0) {
      ::kill(child, SIGKILL);
      const Process process = Finish(child, pipe_ends[0]);
      FAIL() << "the run did not open its input\n" << process.output;
    }
    ASSERT_EQ(::write(writer, partial_tune.data(), partial_tune.size()), static_cast<ssize_t>(partial_tune.size()));
    // Once the run has taken every byte, it stands waiting for the rest of the tune.
    EXPECT_TRUE(WaitFor([&] {
      int unread = 0;
      return ::ioctl(writer, FIONREAD, &unread) == 0 && unread == 0;
    }));
    ::kill(child, signal_number);
    const Process process = Finish(child, pipe_ends[0]);
    ::close(writer);
    EXPECT_EQ(process.status, 1) << process.output;
    EXPECT_EQ(process.output.find("ABC file opened successfully"), std::string::npos) << process.output;
    EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
  }
}

// A program started with standard descriptors closed opens them on
// /dev/null first, so that no file it writes is given one of them and
// receives the console's text.
TEST_F(Faults, ClosedStandardDescriptorsNeverBecomeTheOutput) {
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  const std::string nw(whole.output.begin(), whole.output.end());
  WriteFile("tune.nw", nw);
  WriteFile("book.abc", std::string(kTune) + "\nX:2\nT:Broken\nL:1/3\nK:G\nabc|\n");
  std::string error;
  const std::optional<NwFile> page = ReadNwFile(whole.output, error);
  ASSERT_TRUE(page.has_value()) << error;
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::vector<int> closed;
    int status;
    std::string written;  // a file the run makes
    std::string bytes;
  };
  const Case cases[] = {
      {STAVIX_BINARY, {"tune", "out", "1"}, {STDIN_FILENO, STDOUT_FILENO}, 0, "out.nw", nw},
      {STAVIX_BINARY, {"tune", "out", "1"}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, 0, "out.nw", nw},
      // Report lines are printed while other tunes' files are being written.
      {STAVIX_ALL_BINARY, {"book.abc", "all"}, {STDIN_FILENO, STDOUT_FILENO}, 1, "all/1.nw", nw},
      {STAVIX_ALL_BINARY, {"book.abc", "all"}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, 1, "all/1.nw", nw},
      {STAVIX_NW2SVG_BINARY,
       {"tune.nw", "page.svg"},
       {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO},
       0,
       "page.svg",
       RenderSvg(*page)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " with " + std::to_string(c.closed.size()) + " descriptors closed");
    ChildSetup setup;
    setup.program = c.program;
    setup.closed = c.closed;
    const Process process = Run(c.arguments, setup);
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(ReadFile(c.written), c.bytes);
    fs::remove_all(folder_ / c.written);
  }
}

// The NW tools read no more of a file than the largest NW file holds, draw
// far notes cheaply, refuse a huge drawing, and give every read error with
// its reason, all in a little memory.
TEST_F(Faults, NwToolsOnInputsThatAskForTooMuch) {
  fs::create_directory(folder_ / "folder.nw");
  {
    std::ofstream sparse(folder_ / "sparse.nw", std::ios::binary);
    sparse.seekp((std::streamoff{1} << 30) - 1);
    sparse.put('\0');
  }
  fs::create_symlink("/dev/zero", folder_ / "zero.nw");
  fs::create_symlink("/proc/self/mem", folder_ / "mem.nw");  // reading its first page fails
  const std::vector<std::uint8_t> far = testing::FileOfFarNotes(1, 255, 65535, -32768);
  WriteFile("far.nw", std::string(far.begin(), far.end()));
  const std::vector<std::uint8_t> huge = testing::FileOfFarNotes(255, 255, 75, -32768);
  WriteFile("huge.nw", std::string(huge.begin(), huge.end()));
  const std::string too_long = "not an NW file: longer than 1436182 bytes, the most an NW file holds";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the one line on standard error
  };
  const Case cases[] = {
      {STAVIX_NWDUMP_BINARY, {"folder.nw"}, 1, "nwdump: cannot read folder.nw: Is a directory"},
      {STAVIX_NWDUMP_BINARY, {"--check", "folder.nw"}, 1, "nwdump: cannot read folder.nw: Is a directory"},
      {STAVIX_NWDUMP_BINARY, {"sparse.nw"}, 1, "nwdump: sparse.nw: " + too_long},
      {STAVIX_NWDUMP_BINARY, {"zero.nw"}, 1, "nwdump: zero.nw: " + too_long},
      {STAVIX_NWDUMP_BINARY, {"mem.nw"}, 1, "nwdump: cannot read mem.nw: Input/output error"},
      {STAVIX_NW2SVG_BINARY, {"folder.nw", "1.svg"}, 1, "nw2svg: cannot read folder.nw: Is a directory"},
      {STAVIX_NW2SVG_BINARY, {"sparse.nw", "2.svg"}, 1, "nw2svg: sparse.nw: " + too_long},
      {STAVIX_NW2SVG_BINARY, {"zero.nw", "3.svg"}, 1, "nw2svg: zero.nw: " + too_long},
      {STAVIX_NW2SVG_BINARY, {"mem.nw", "4.svg"}, 1, "nw2svg: cannot read mem.nw: Input/output error"},
      {STAVIX_NW2SVG_BINARY, {"far.nw", "far.svg"}, 0, ""},
      {STAVIX_NW2SVG_BINARY,
       {"huge.nw", "5.svg"},
       1,
       "nw2svg: huge.nw: its drawing would take more than 32 MiB; no picture is made"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.back());
    ChildSetup setup;
    setup.program = c.program;
    setup.memory_limit = kMemoryLimit;
    setup.errors_to_output = true;
    const Process process = Run(c.arguments, setup);
    EXPECT_EQ(process.status, c.status);
    EXPECT_EQ(process.output, c.message.empty() ? "" : c.message + "\n");
  }
  EXPECT_LT(fs::file_size(folder_ / "far.svg"), 400'000u);
  for (const char* name : {"1.svg", "2.svg", "3.svg", "4.svg", "5.svg"}) EXPECT_FALSE(fs::exists(folder_ / name));
}

// Output that cannot be written is never reported as success: a program
// whose standard output fails says so on standard error and ends with 1. A
// file stavix has written all the same is whole.
TEST_F(Faults, StandardOutputThatCannotBeWritten) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  const std::string nw(whole.output.begin(), whole.output.end());
  WriteFile("tune.nw", nw);
  const std::string lost = ": cannot write to standard output: No space left on device\n";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {STAVIX_NWDUMP_BINARY, {"tune.nw"}, "nwdump" + lost},
      {STAVIX_NWDUMP_BINARY, {"--json", "tune.nw"}, "nwdump" + lost},
      {STAVIX_NWDUMP_BINARY, {"--notes", "tune.nw"}, "nwdump" + lost},
      {STAVIX_NWDUMP_BINARY, {"--check", "tune.nw"}, "nwdump" + lost},
      {STAVIX_BINARY, {"tune", "out", "1"}, "stavix" + lost},
      {STAVIX_ALL_BINARY, {"tune.abc", "all"}, "stavix-all" + lost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.front());
    ChildSetup setup;
    setup.program = c.program;
    setup.output_file = "/dev/full";
    const Process process = Run(c.arguments, setup);
    EXPECT_EQ(process.status, 1);
    EXPECT_EQ(process.output, c.error);
  }
  EXPECT_EQ(ReadFile("out.nw"), nw);
  EXPECT_EQ(ReadFile("all/1.nw"), nw);
}

// Names from the command line reach the terminal as texts of the ABC file
// do: control characters show as '?', in every program's lines.
TEST_F(Faults, ControlCharactersOfFileNamesNeverReachTheTerminal) {
  const std::string hostile = "e\x1b]0;owned\x07\x1b[2J";  // retitles and clears a terminal
  const std::string shown = "e?]0;owned??[2J";
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  WriteFile(hostile + ".nw", std::string(whole.output.begin(), whole.output.end()));
  WriteFile(hostile + ".svg", "keep");
  WriteFile(hostile + ".abc", kTune);
  fs::create_directory(folder_ / hostile);
  WriteFile(hostile + "/1.nw", "keep");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    int status;
    std::string line;  // the run's last line
  };
  const Case cases[] = {
      {STAVIX_BINARY, {"tune", hostile + "-out", "1"}, 0, "Done! File successfully written."},
      {STAVIX_BINARY, {"tune", hostile, "1"}, 1, "Output file already found: \"" + shown + ".nw\"  Not overwriting!"},
      {STAVIX_BINARY,
       {"missing" + hostile, "out", "1"},
       1,
       "Error opening file (may not exist): missing" + shown + ".abc"},
      {STAVIX_NWDUMP_BINARY,
       {"missing" + hostile},
       1,
       "nwdump: cannot open missing" + shown + ": No such file or directory"},
      {STAVIX_NWDUMP_BINARY, {"--check", hostile + ".nw"}, 0, shown + ".nw: sound NW file"},
      {STAVIX_NWDUMP_BINARY,
       {hostile + ".abc"},
       1,
       "nwdump: " + shown + ".abc: not an NW file: its header bytes are not those of an NW file"},
      {STAVIX_NW2SVG_BINARY,
       {"missing" + hostile, "1.svg"},
       1,
       "nw2svg: cannot open missing" + shown + ": No such file or directory"},
      {STAVIX_NW2SVG_BINARY,
       {hostile + ".nw", hostile + ".svg"},
       1,
       "nw2svg: " + shown + ".svg already exists; it is left as it is"},
      {STAVIX_ALL_BINARY,
       {"missing" + hostile, "all"},
       1,
       "stavix-all: Error opening file (may not exist): missing" + shown + ".abc"},
      {STAVIX_ALL_BINARY,
       {"tune.abc", "missing/" + hostile},
       1,
       "stavix-all: cannot create folder missing/" + shown + ": No such file or directory"},
      {STAVIX_ALL_BINARY, {hostile + ".abc", hostile}, 1, "1 tune: 0 converted, 0 failed, 1 skipped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.front());
    ChildSetup setup;
    setup.program = c.program;
    setup.errors_to_output = true;
    const Process process = Run(c.arguments, setup);
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.line);
    EXPECT_TRUE(std::all_of(process.output.begin(), process.output.end(), [](char k) {
      return k == '\n' || static_cast<unsigned char>(k) >= 32;
    })) << process.output;
  }
  EXPECT_EQ(ReadFile(hostile + "-out.nw"), std::string(whole.output.begin(), whole.output.end()));
}

// An input that cannot be rewound is copied into an unnamed temporary file,
// never held in memory: a long pipe converts in a little memory, and an
// endless one (/dev/zero) ends with a one-line message when the copy cannot
// grow, never with an abort.
TEST_F(Faults, AbcInputsThatCannotBeRewoundCostLittleMemory) {
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  ASSERT_EQ(::mkfifo((folder_ / "pipe.abc").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.abc");
  constexpr std::size_t kPipeLength = std::size_t{100} << 20;  // more than the memory the run gets
  constexpr rlim_t kAbcMemoryLimit = kMemoryLimit == RLIM_INFINITY ? RLIM_INFINITY : rlim_t{64} << 20;
  const std::string copy_fails = "Error reading from .ABC file.";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    bool piped;
    int status;
    std::string last_line;
  };
  const Case cases[] = {
      {STAVIX_BINARY, {"pipe.abc", "out.nw", "1"}, true, 0, "Done! File successfully written."},
      {STAVIX_ALL_BINARY, {"pipe.abc", "all"}, true, 0, "1 tune: 1 converted, 0 failed, 0 skipped."},
      {STAVIX_BINARY,
       {"zero.abc", "zero.nw", "1"},
       false,
       1,
       copy_fails + " (cannot make a temporary copy of the input: File too large)"},
      {STAVIX_ALL_BINARY,
       {"zero.abc", "zero"},
       false,
       1,
       "stavix-all: " + copy_fails + " (cannot make a temporary copy of the input: File too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.front());
    ChildSetup setup;
    setup.program = c.program;
    setup.memory_limit = kAbcMemoryLimit;
    setup.errors_to_output = true;
    setup.environment = {"TMPDIR=" + folder_.string()};  // the copy goes into the test's folder
    if (!c.piped) setup.file_size_limit = rlim_t{16} << 20;
    std::thread writer;
    if (c.piped) {
      writer = std::thread([&] {
        const int pipe = ::open((folder_ / "pipe.abc").c_str(), O_WRONLY | O_CLOEXEC);
        if (pipe < 0) return;
        const std::string tune = std::string(kTune) + "\n";
        const std::string filler = std::string(1000, '%') + "\n";
        bool ok = ::write(pipe, tune.data(), tune.size()) == static_cast<ssize_t>(tune.size());
        for (std::size_t sent = 0; ok && sent < kPipeLength; sent += filler.size()) {
          ok = ::write(pipe, filler.data(), filler.size()) == static_cast<ssize_t>(filler.size());
        }
        ::close(pipe);
      });
    }
    const Process process = Run(c.arguments, setup);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line);
  }
  EXPECT_EQ(ReadFile("out.nw"), std::string(whole.output.begin(), whole.output.end()));
  EXPECT_EQ(ReadFile("all/1.nw"), std::string(whole.output.begin(), whole.output.end()));
  // The collection's folder is made only once its input is taken in.
  EXPECT_EQ(Entries(), (std::set<std::string>{"all", "all/1.nw", "out.nw", "pipe.abc", "tune.abc", "zero.abc"}));
}

// A run with few file descriptors fits the files it has open at once to
// them, and when not even one output can be opened, says why.
TEST_F(Faults, FewFileDescriptors) {
  const MemoryRun whole = RunInMemory(kTune, "1");
  ASSERT_EQ(RunProblem(whole), "");
  const std::string body = std::string(kTune).substr(std::string(kTune).find('\n') + 1);
  std::string book;
  for (int number = 1; number <= 500; ++number) book += "X:" + std::to_string(number) + "\n" + body + "\n";
  WriteFile("book.abc", book);
  WriteFile("three.abc", book.substr(0, 3 * (body.size() + 5)));
  const std::string too_many = " (Too many open files)";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    rlim_t descriptors;
    int status;
    std::string last_line;
  };
  const Case cases[] = {
      {STAVIX_ALL_BINARY, {"book.abc", "all32"}, 32, 0, "500 tunes: 500 converted, 0 failed, 0 skipped."},
      {STAVIX_ALL_BINARY, {"book.abc", "all8"}, 8, 0, "500 tunes: 500 converted, 0 failed, 0 skipped."},
      {STAVIX_ALL_BINARY, {"three.abc", "all4"}, 4, 1, "3 tunes: 0 converted, 3 failed, 0 skipped."},
      {STAVIX_BINARY, {"tune", "out", "1"}, 4, 1, "Error creating file: out.nw" + too_many},
  };
  for (const FileLayer layer : {FileLayer::kUnnamed, FileLayer::kHiddenName}) {
    for (const Case& c : cases) {
      if (c.descriptors < kFewestDescriptors) continue;
      SCOPED_TRACE(c.program + " with " + std::to_string(c.descriptors) + " descriptors" +
                   (layer == FileLayer::kUnnamed ? "" : ", on a file system without unnamed files"));
      const std::string out = c.arguments.back() + (layer == FileLayer::kUnnamed ? "" : "h");
      std::vector<std::string> arguments = c.arguments;
      if (c.program == STAVIX_ALL_BINARY) arguments.back() = out;
      ChildSetup setup;
      setup.program = c.program;
      setup.descriptor_limit = c.descriptors;
      setup.environment = Preloading(layer, {});
      const Process process = Run(arguments, setup);
      EXPECT_EQ(process.status, c.status) << process.output;
      EXPECT_EQ(LastLine(process.output), c.last_line) << process.output;
      if (c.descriptors == 4 && c.program == STAVIX_ALL_BINARY) {
        EXPECT_NE(process.output.find("X:1 (line 1) \"The Kesh\" failed: Error creating file: " + out + "/1.nw" +
                                      too_many + "\n"),
                  std::string::npos)
            << process.output;
      }
      if (c.status == 0) {
        for (const char* name : {"/1.nw", "/250.nw", "/500.nw"}) {
          EXPECT_TRUE(ReadFile(out + name) == std::string(whole.output.begin(), whole.output.end())) << name;
        }
      }
    }
  }
}

// Feeds a FIFO from a thread of its own: the tune, then comment lines, up to
// `length` bytes or without end, until the reader closes it.
class PipeFeeder {
 public:
  static constexpr std::size_t kEndless = SIZE_MAX;

  PipeFeeder(const fs::path& fifo, std::size_t length) : thread_([this, fifo, length] { Feed(fifo, length); }) {}
  // Ends the feeding (a run that never opened the FIFO included); the bytes written.
  std::size_t Stop() {
    stopping_ = true;
    thread_.join();
    return written_;
  }

 private:
  std::atomic<bool> stopping_{false};
  std::size_t written_ = 0;
  std::thread thread_;

  void Feed(const fs::path& fifo, std::size_t length) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);  // a reader that stops gives EPIPE
    int fd = -1;
    while (fd < 0 && !stopping_) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // ENXIO until the run opens it
      if (fd < 0) ::usleep(1000);
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    const std::string tune = std::string(kTune) + "\n";
    const std::string filler = std::string(1023, '%') + "\n";
    for (std::string_view piece = tune; written_ < length; piece = filler) {
      piece = piece.substr(0, std::min(piece.size(), length - written_));
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      if (n <= 0) break;
      written_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
};

// What is taken from an input that cannot be read twice is bounded: a test
// build of the programs takes at most 1 MiB (the programs 1 GiB) and stops at
// once past it, for a pipe without end and for /dev/zero.
TEST_F(Faults, AnInputThatCannotBeReadTwiceIsTakenUpToItsBound) {
  constexpr std::size_t kBound = std::size_t{1} << 20;
  const std::string too_long =
      "Error reading from .ABC file. (the input holds more than 1 MiB, the most taken from a pipe or a device)";
  ASSERT_EQ(::mkfifo((folder_ / "pipe.abc").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.abc");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::size_t piped;  // bytes through the FIFO; 0 for /dev/zero
    int status;
    std::string last_line;
  };
  const Case cases[] = {
      {STAVIX_SMALL_INPUT_BINARY, {"pipe.abc", "out1", "1"}, kBound, 0, "Done! File successfully written."},
      {STAVIX_SMALL_INPUT_BINARY, {"pipe.abc", "out2", "1"}, kBound + 1, 1, too_long},
      {STAVIX_ALL_SMALL_INPUT_BINARY, {"pipe.abc", "all"}, PipeFeeder::kEndless, 1, "stavix-all: " + too_long},
      {STAVIX_SMALL_INPUT_BINARY, {"zero.abc", "out3", "1"}, 0, 1, too_long},
      {STAVIX_ALL_SMALL_INPUT_BINARY, {"zero.abc", "zero"}, 0, 1, "stavix-all: " + too_long},
      {STAVIX_BINARY, {"pipe.abc", "out4", "1"}, kBound + 1, 0, "Done! File successfully written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.front() + " " + std::to_string(c.piped));
    ChildSetup setup;
    setup.program = c.program;
    setup.errors_to_output = true;
    setup.environment = {"TMPDIR=" + folder_.string()};
    std::optional<PipeFeeder> feeder;
    if (c.piped != 0) feeder.emplace(folder_ / "pipe.abc", c.piped);
    const Process process = Run(c.arguments, setup);
    const std::size_t fed = feeder ? feeder->Stop() : 0;
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line);
    // Past the bound it reads no further: a block and what the pipe holds at most.
    if (c.piped == PipeFeeder::kEndless) {
      EXPECT_LT(fed, kBound + (std::size_t{1} << 20));
    }
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"out1.nw", "out4.nw", "pipe.abc", "tune.abc", "zero.abc"}));
}

// The copy never leaves its file system less than a tenth free, however
// small it is: checked before each block, not every 16 MiB.
TEST_F(Faults, AnInputCopyLeavesItsFileSystemATenthFree) {
  constexpr std::size_t kFolderSize = std::size_t{8} << 20;
  const std::string no_room =
      "Error reading from .ABC file. (cannot make a temporary copy of the input: it would leave the temporary "
      "folder's file system less than a tenth free)";
  ASSERT_EQ(::mkfifo((folder_ / "pipe.abc").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", folder_ / "zero.abc");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::size_t piped;  // bytes through the FIFO; 0 for /dev/zero
    int status;
    std::string last_line;
  };
  const Case cases[] = {
      {STAVIX_BINARY, {"pipe.abc", "out1", "1"}, std::size_t{6} << 20, 0, "Done! File successfully written."},
      {STAVIX_BINARY, {"pipe.abc", "out2", "1"}, kFolderSize - kFolderSize / 20, 1, no_room},
      {STAVIX_ALL_BINARY, {"pipe.abc", "all"}, PipeFeeder::kEndless, 1, "stavix-all: " + no_room},
      {STAVIX_BINARY, {"zero.abc", "out3", "1"}, 0, 1, no_room},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.arguments.front() + " " + std::to_string(c.piped));
    ChildSetup setup;
    setup.program = c.program;
    setup.errors_to_output = true;
    setup.small_temporary_folder = kFolderSize;
    setup.environment = {"TMPDIR=" + (folder_ / "tmp").string()};
    std::optional<PipeFeeder> feeder;
    if (c.piped != 0) feeder.emplace(folder_ / "pipe.abc", c.piped);
    const Process process = Run(c.arguments, setup);
    if (feeder) feeder->Stop();
    if (process.status == kCannotMount) GTEST_SKIP() << "no file system of its own can be mounted for a run";
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line);
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"out1.nw", "pipe.abc", "tmp", "tune.abc", "zero.abc"}));
}

// nw2svg killed at any moment leaves the whole picture or none, never a
// part of one that would block the next run.
TEST_F(Faults, Nw2SvgKilledLeavesTheWholePictureOrNone) {
  const std::vector<std::uint8_t> bytes = testing::FileOfFarNotes(60, 255, 75, -32768);
  WriteFile("page.nw", std::string(bytes.begin(), bytes.end()));
  std::string error;
  const std::optional<NwFile> page = ReadNwFile(bytes, error);
  ASSERT_TRUE(page.has_value()) << error;
  const std::string picture = RenderSvg(*page);
  int whole = 0;
  int none = 0;
  for (int delay_ms = 0; delay_ms <= 200; delay_ms += 10) {
    SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    ChildSetup setup;
    setup.program = STAVIX_NW2SVG_BINARY;
    const pid_t child = Start({"page.nw", "page.svg"}, setup, pipe_ends[1]);
    ::close(pipe_ends[1]);
    ::usleep(static_cast<useconds_t>(delay_ms) * 1000);
    ::kill(child, SIGKILL);
    const Process process = Finish(child, pipe_ends[0]);
    if (fs::exists(fs::symlink_status(folder_ / "page.svg"))) {
      ++whole;
      EXPECT_EQ(ReadFile("page.svg"), picture);
      fs::remove(folder_ / "page.svg");
    } else {
      ++none;
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"page.nw", "tune.abc"}));
  }
  EXPECT_GT(none, 0) << "never killed while it worked; " << whole << " runs had ended";
}

TEST_F(Faults, AnOutputFolderWithoutWritePermission) {
  const bool root = ::geteuid() == 0;
  fs::create_directory(folder_ / "locked");
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder_ / "tune.abc",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ChildSetup setup;
  setup.as_nobody = root;
  setup.unwritable_folder = (folder_ / "locked").string();
  const Process process = Run({"tune", "locked/out", "1"}, setup);
  if (process.status == kCannotSwitchUser) GTEST_SKIP() << "runs as root and cannot switch to user " << kNobody;
  if (process.status == kFolderStillWritable) GTEST_SKIP() << "the folder stays writable despite its permissions";
  if (root && (process.status == kSetupFailed || process.status == kExecFailed)) {
    GTEST_SKIP() << "user " << kNobody << " cannot reach the test folder or the stavix binary";
  }
  EXPECT_EQ(process.status, 1) << process.output;
  EXPECT_EQ(LastLine(process.output), "Error creating file: locked/out.nw (Permission denied)");
  EXPECT_EQ(Entries(), (std::set<std::string>{"locked", "tune.abc"}));
}

TEST_F(Faults, AnEntryThatAppearsBeforeTheOutputIsNamedIsKept) {
  WriteFile("victim.txt", "victim");
  struct Case {
    const char* kind;
    std::string link_to;  // empty: a file holding "theirs"
  };
  const Case kinds[] = {
      {"a file", ""},
      {"a link to another file", "victim.txt"},
      {"a dangling link", "nowhere.nw"},
  };
  for (const FileLayer layer : {FileLayer::kUnnamed, FileLayer::kHiddenName}) {
    for (const bool while_written : {false, true}) {
      for (const Case& c : kinds) {
        SCOPED_TRACE(std::string(c.kind) + (while_written ? " while the output is written" : " before the create") +
                     (layer == FileLayer::kUnnamed ? "" : ", on a file system without unnamed files"));
        const fs::path log = folder_ / "race.log";
        ChildSetup setup;
        setup.environment = Preloading(layer, {STAVIX_CREATE_RACE_SHIM});
        for (const char* variable : {"STAVIX_RACE_ENTRY=out.nw", "STAVIX_RACE_CONTENT=theirs"}) {
          setup.environment.push_back(variable);
        }
        setup.environment.push_back("STAVIX_RACE_LOG=" + log.string());
        if (while_written) setup.environment.push_back("STAVIX_RACE_AT=naming");
        if (!c.link_to.empty()) setup.environment.push_back("STAVIX_RACE_LINK_TO=" + c.link_to);
        const Process process = Run({"tune", "out", "1"}, setup);
        EXPECT_EQ(ReadFile("race.log"), while_written ? "made out.nw\n" : "hid out.nw\n")
            << "the entry was not made through the shim";
        EXPECT_EQ(process.status, 1) << process.output;
        EXPECT_EQ(LastLine(process.output), kAlreadyFound);
        EXPECT_EQ(Entries(), (std::set<std::string>{"out.nw", "race.log", "tune.abc", "victim.txt"}));
        const fs::path entry = folder_ / "out.nw";
        if (c.link_to.empty()) {
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(entry)));
          EXPECT_EQ(ReadFile("out.nw"), "theirs");
        } else {
          EXPECT_TRUE(fs::is_symlink(fs::symlink_status(entry)));
          EXPECT_EQ(fs::read_symlink(entry), c.link_to);
        }
        EXPECT_EQ(ReadFile("victim.txt"), "victim");
        fs::remove(entry);
        fs::remove(log);
      }
    }
  }
}

// Whether the process holds a file open in the folder, other than `except`:
// the output it writes, which has no name yet (or a hidden one).
bool WritesInto(pid_t process, const fs::path& folder, const fs::path& except) {
  std::error_code error;
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    const fs::path target = fs::read_symlink(fd.path(), error);
    if (!error && target != except && target.string().starts_with(folder.string() + "/")) return true;
  }
  return false;
}

TEST_F(Faults, ASignalWhileWritingLeavesNoFileUnderTheName) {
  const Process usage = Run({});
  std::size_t banner_length = 0;
  for (int line = 0; line < 8; ++line) banner_length = usage.output.find('\n', banner_length) + 1;
  struct Case {
    int signal_number;
    int status;          // minus the signal for one that cannot be caught
    std::string errors;  // what the run says on standard error
  };
  // The signals that ask a run to end, and those of a fault, which say so.
  const Case cases[] = {
      {SIGINT, 1, ""},
      {SIGTERM, 1, ""},
      {SIGHUP, 1, ""},
      {SIGQUIT, 1, ""},
      {SIGUSR1, 1, ""},
      {SIGUSR2, 1, ""},
      {SIGALRM, 1, ""},
      {SIGVTALRM, 1, ""},
      {SIGPROF, 1, ""},
      {SIGXCPU, 1, ""},
      {SIGIO, 1, ""},
      {SIGPWR, 1, ""},
      {SIGRTMIN, 1, ""},
      {SIGRTMAX, 1, ""},
      {SIGABRT, 1, "stavix: stopped by SIGABRT\n"},
      {SIGSEGV, 1, "stavix: stopped by SIGSEGV\n"},
      {SIGBUS, 1, "stavix: stopped by SIGBUS\n"},
      {SIGFPE, 1, "stavix: stopped by SIGFPE\n"},
      {SIGILL, 1, "stavix: stopped by SIGILL\n"},
      {SIGTRAP, 1, "stavix: stopped by SIGTRAP\n"},
      {SIGSYS, 1, "stavix: stopped by SIGSYS\n"},
      {SIGSTKFLT, 1, "stavix: stopped by SIGSTKFLT\n"},
      {SIGKILL, -SIGKILL, ""},
  };
  const std::string errors_file = folder_.string() + ".errors";
  for (const FileLayer layer : {FileLayer::kUnnamed, FileLayer::kHiddenName}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(::strsignal(c.signal_number)) +
                   (layer == FileLayer::kUnnamed ? "" : ", on a file system without unnamed files"));
      int pipe_ends[2];
      ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
      const int capacity = ::fcntl(pipe_ends[1], F_SETPIPE_SZ, 1);  // rounded up to one page
      if (capacity < 0 || static_cast<std::size_t>(capacity) <= banner_length) {
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        GTEST_SKIP() << "the pipe size cannot be set";
      }
      // Only the banner fits into the pipe, so the run stands still at its
      // next line, printed once the output has been created.
      const std::string filler(static_cast<std::size_t>(capacity) - banner_length, '.');
      ASSERT_EQ(::write(pipe_ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
      ChildSetup setup;
      setup.environment = Preloading(layer, {});
      setup.errors_file = errors_file;
      const pid_t child = Start({"tune", "out", "1"}, setup, pipe_ends[1]);
      ::close(pipe_ends[1]);
      bool running = true;
      const bool writing = WaitFor([&] {
        running = ::waitpid(child, nullptr, WNOHANG) == 0;
        return !running || WritesInto(child, folder_, folder_ / "tune.abc");
      });
      EXPECT_TRUE(running && writing) << "the run did not stand still with its output open";
      ::kill(child, c.signal_number);
      const Process process = Finish(child, pipe_ends[0]);
      EXPECT_EQ(process.status, c.status);
      EXPECT_EQ(testing::ReadWholeFile(errors_file), c.errors);
      std::set<std::string> left = Entries();
      // Only an uncatchable signal leaves a hidden file behind, never one under the name.
      if (layer == FileLayer::kHiddenName && c.signal_number == SIGKILL) {
        std::erase_if(left, [](const std::string& name) { return name.starts_with(".stavix-"); });
      }
      EXPECT_EQ(left, std::set<std::string>{"tune.abc"});
      for (const std::string& name : Entries()) {
        if (name.starts_with(".stavix-")) fs::remove(folder_ / name);
      }
    }
  }
  fs::remove(errors_file);
}

// A run that crashes while it stores its output (the stack overflowed, a
// bad pointer, an abort) erases its hidden file all the same and says so,
// on whatever thread it crashes: the main one, a worker, a naming thread.
TEST_F(Faults, ACrashLeavesNoFile) {
  const std::string body = std::string(kTune).substr(std::string(kTune).find('\n') + 1);
  std::string book;
  for (int number = 1; number <= 20; ++number) book += "X:" + std::to_string(number) + "\n" + body + "\n";
  WriteFile("book.abc", book);
  const std::string errors_file = folder_.string() + ".errors";
  const std::string rest =
      " with 0 files written; a re-run converts the rest (the tunes whose files exist are skipped)";
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    const char* crash;
    std::string errors;
  };
  const Case cases[] = {
      {STAVIX_BINARY, {"tune", "out", "1"}, "overflow", "stavix: stopped by SIGSEGV\n"},
      {STAVIX_BINARY, {"tune", "out", "1"}, "segv", "stavix: stopped by SIGSEGV\n"},
      {STAVIX_BINARY, {"tune", "out", "1"}, "abort", "stavix: stopped by SIGABRT\n"},
      {STAVIX_ALL_BINARY, {"book.abc", "all"}, "overflow", "stavix-all: stopped by SIGSEGV" + rest + "\n"},
      {STAVIX_ALL_BINARY, {"book.abc", "all"}, "abort", "stavix-all: stopped by SIGABRT" + rest + "\n"},
  };
  for (const FileLayer layer : {FileLayer::kUnnamed, FileLayer::kHiddenName}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.program + ", " + c.crash +
                   (layer == FileLayer::kUnnamed ? "" : ", on a file system without unnamed files"));
      ChildSetup setup;
      setup.program = c.program;
      setup.environment = Preloading(layer, {STAVIX_CRASH_SHIM});
      setup.environment.push_back(std::string("STAVIX_CRASH=") + c.crash);
      setup.errors_file = errors_file;
      const Process process = Run(c.arguments, setup);
      EXPECT_EQ(process.status, 1) << process.output;
      EXPECT_EQ(testing::ReadWholeFile(errors_file), c.errors);
      std::set<std::string> left = Entries();
      left.erase("all");
      EXPECT_EQ(left, (std::set<std::string>{"book.abc", "tune.abc"}));
      fs::remove_all(folder_ / "all");
    }
  }
  fs::remove(errors_file);
}

}  // namespace
}  // namespace stavix
