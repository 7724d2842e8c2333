// Runs of the stavix program itself, in a fresh folder: exit statuses and
// what is left on disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

  // Starts stavix in the folder with these arguments, its standard output
  // going to `output`, its standard error to `error` and its standard input
  // read from `input` (each left as it is when -1).
  pid_t Start(const std::vector<std::string>& arguments, int output, int error = -1, int input = -1) const {
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(output, STDOUT_FILENO);
      if (error >= 0) ::dup2(error, STDERR_FILENO);
      if (input >= 0) ::dup2(input, STDIN_FILENO);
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

  static int ExitStatus(pid_t child) {
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  }

  // Runs stavix in the folder with these arguments; with `input`, its
  // standard input is that file of the folder and its standard error goes
  // to the folder's file "errors".
  Process Run(const std::vector<std::string>& arguments, const std::string& input = "") const {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe";
      return {};
    }
    int in = -1;
    int error = -1;
    if (!input.empty()) {
      in = ::open((folder_ / input).c_str(), O_RDONLY | O_CLOEXEC);
      error = ::open((folder_ / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    const pid_t child = Start(arguments, pipe_ends[1], error, in);
    if (in >= 0) ::close(in);
    if (error >= 0) ::close(error);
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

// --help and --version answer at once; an option stavix does not know is an
// error of the command line, never the name of a file.
TEST_F(Binary, HelpVersionAndUnknownOptions) {
  WriteFile("empty", "");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string last_line;
    std::string errors;
  };
  const Case cases[] = {
      {{"--help"}, 0, kUsageEnd, ""},
      {{"tune", "out", "1", "--help"}, 0, kUsageEnd, ""},
      {{"--version"}, 0, "stavix (STAVIX) 1.3", ""},
      {{"--frobnicate", "out", "1"}, 2, "", "stavix: unknown option --frobnicate (stavix --help shows the usage)\n"},
      {{"tune", "-o", "out", "1"}, 2, "", "stavix: unknown option -o (stavix --help shows the usage)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " ... " + c.arguments.back());
    const std::set<std::string> before = Entries();
    const Process process = Run(c.arguments, "empty");
    EXPECT_EQ(process.status, c.status) << process.output;
    EXPECT_EQ(LastLine(process.output), c.last_line);
    EXPECT_EQ(ReadFile("errors"), c.errors);
    fs::remove(folder_ / "errors");
    EXPECT_EQ(Entries(), before);
  }
}

// The one-line message stays on standard output; the line of the ABC to
// blame goes to standard error, named as the input was.
TEST_F(Binary, TheLineToBlameGoesToStandardError) {
  WriteFile("bad.abc", "X:1\nT:Bad\nL:1/8\nM:2\nK:G\nGAG|\n");
  WriteFile("empty", "");
  const Process process = Run({"bad", "out", "1"}, "empty");
  EXPECT_EQ(process.status, 1);
  EXPECT_EQ(LastLine(process.output), "Writing objects...Invalid time signature.");
  EXPECT_EQ(ReadFile("errors"), "bad.abc:4: M:2\n");
  EXPECT_FALSE(fs::exists(folder_ / "out.nw"));
}

// A name that exists as given is read as given, whatever it looks like; "-"
// is standard input; ".abc" is added only to a name that does not exist.
TEST_F(Binary, InputNamesAsGivenAndStandardInput) {
  WriteFile("tunes", kTune);
  ASSERT_EQ(Run({"tune", "alone", "1"}).status, 0);
  const std::string alone = ReadFile("alone.nw");
  struct Case {
    std::vector<std::string> arguments;
    std::string output;  // the file made, "" for none
    std::string last_line;
  };
  const Case cases[] = {
      {{"tunes", "a", "1"}, "a.nw", "Done! File successfully written."},
      {{"./tunes", "b", "1"}, "b.nw", "Done! File successfully written."},
      {{"-", "c", "1"}, "c.nw", "Done! File successfully written."},
      {{"/dev/stdin", "d", "1"}, "d.nw", "Done! File successfully written."},
      {{"--", "-", "e", "1"}, "e.nw", "Done! File successfully written."},
      {{"./missing", "f", "1"}, "", "Error opening file (may not exist): ./missing"},
      {{"missing", "g", "1"}, "", "Error opening file (may not exist): missing.abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Process process = Run(c.arguments, "tune.abc");
    EXPECT_EQ(LastLine(process.output), c.last_line);
    EXPECT_EQ(process.status, c.output.empty() ? 1 : 0);
    if (!c.output.empty()) {
      EXPECT_EQ(ReadFile(c.output), alone);
    }
  }
  // A pipe is read as standard input too.
  const std::string command =
      "cd '" + folder_.string() + "' && cat tune.abc | '" + STAVIX_BINARY + "' - piped 1 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()) >> 8, 0);
  EXPECT_EQ(ReadFile("piped.nw"), alone);
}

// A text block is text: its line "X: marks the spot" neither ends the tune
// (the music after the block is converted) nor starts one (the tune after it
// can be asked for). Each tune converts as it does with a line of text that
// cannot look like a field.
TEST_F(Binary, ALineOfATextBlockNeverStartsATune) {
  const auto book = [](const std::string& text_line) {
    return "X:1\nT:One\nL:1/8\nK:G\nGAG|\n%%begintext\n" + text_line + "\n%%endtext\nBAB|\n\n" +
           "X:2\nT:Two\nK:D\ndef|\n";
  };
  WriteFile("book.abc", book("X: marks the spot"));
  WriteFile("plain.abc", book("marks the spot"));
  for (const std::string number : {"1", "2"}) {
    SCOPED_TRACE(number);
    const Process book_run = Run({"book.abc", "book" + number, number});
    const Process plain_run = Run({"plain.abc", "plain" + number, number});
    EXPECT_EQ(LastLine(book_run.output), "Done! File successfully written.");
    EXPECT_EQ(plain_run.status, 0);
    EXPECT_EQ(ReadFile("book" + number + ".nw"), ReadFile("plain" + number + ".nw"));
  }
}

// A number asked for is found only on an X: line that holds it exactly; one
// past 65535 (or below 0) names no tune, and no tune is found by it modulo
// 65536: the wrong tune is never converted.
TEST_F(Binary, ANumberFindsOnlyTheTuneThatHoldsItExactly) {
  const std::string far = "X:65537\nT:Far\nK:G\nGAG|\n\n";
  const std::string farther = "X:9223372036854775807\nT:Farther\nK:A\nABc|\n\n";
  const std::string one = "X:1\nT:One\nK:D\ndef|\n\n";
  WriteFile("book.abc", far + "X:-65535\nT:Below\nK:C\nCDE|\n\n" + farther + one);
  struct Case {
    const char* number;
    int status;
    std::string last_line;
    std::string alone;  // the tune found, in a file of its own
  };
  const Case cases[] = {
      {"1", 0, "Done! File successfully written.", one},
      {"65537", 0, "Done! File successfully written.", far},
      {"$10001", 0, "Done! File successfully written.", far},
      {"9223372036854775807", 0, "Done! File successfully written.", farther},
      {"-65535", 1, "Finding X: reference for song...No reference found for song #-65535.", ""},
      {"65538", 1, "Finding X: reference for song...No reference found for song #65538.", ""},
      {"131073", 1, "Finding X: reference for song...No reference found for song #131073.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const Process process = Run({"book.abc", "out", c.number});
    EXPECT_EQ(process.status, c.status);
    EXPECT_EQ(LastLine(process.output), c.last_line);
    if (c.status != 0) {
      EXPECT_EQ(Entries(), (std::set<std::string>{"book.abc", "one.abc", "tune.abc"}));
      continue;
    }
    WriteFile("one.abc", c.alone);
    ASSERT_EQ(Run({"one.abc", "one", c.number}).status, 0);
    EXPECT_EQ(ReadFile("out.nw"), ReadFile("one.nw"));
    fs::remove(folder_ / "out.nw");
    fs::remove(folder_ / "one.nw");
  }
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
  EXPECT_EQ(LastLine(process.output), "Error creating file: missing/out.nw (No such file or directory)");
  EXPECT_EQ(Entries(), std::set<std::string>{"tune.abc"});
}

// A name no file can have is refused before the conversion, with the
// system's reason, and so is a name with no file part: no hidden ".nw".
TEST_F(Binary, NamesNoFileCanHaveAreRefusedFirst) {
  fs::create_directory(folder_ / "dir");
  const std::string long_name(300, 'x');
  struct Case {
    std::string output;
    std::string last_line;
  };
  const Case cases[] = {
      {long_name, "Error creating file: " + long_name + ".nw (File name too long)"},
      {"dir/" + long_name, "Error creating file: dir/" + long_name + ".nw (File name too long)"},
      {"tune.abc/out", "Error creating file: tune.abc/out (Not a directory)"},
      {"", "Error creating file:  (no file name)"},
      {"dir/", "Error creating file: dir/ (no file name)"},
      {"dir//", "Error creating file: dir// (no file name)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.output + "\"");
    const Process process = Run({"tune", c.output, "1"});
    EXPECT_EQ(process.status, 1);
    EXPECT_EQ(LastLine(process.output), c.last_line);
    EXPECT_EQ(process.output.find("Finding X:"), std::string::npos) << process.output;
    EXPECT_EQ(Entries(), (std::set<std::string>{"dir", "tune.abc"}));
  }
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

}  // namespace
}  // namespace stavix
