/*
 * Runs the stavix driver from its arguments to its last message on files held in memory, and
 * checks the exit status, the console, standard error and the files left behind. Tests that need
 * their own arguments or file system go through RunWith, which calls RunStavix with a
 * StringConsole; the others hand ABC text to testing::Convert and inspect the MemoryRun it
 * returns. Where the full console text matters, AfterBanner checks and cuts off the heading so
 * that the rest can be compared exactly. The tests share nothing but the constant texts and
 * helpers at the top.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/conversion.h"
#include "support/record_view.h"
#include "system/memory_file_system.h"
#include "testing/faulty_file_system.h"

namespace stavix {
namespace {

// Compared whole with what follows the banner, or with what follows the "opened" line, so a change
// of one character in the usage text must be made here too.
constexpr const char* kUsage =
    "Command line:\n"
    "\n"
    "  STAVIX <ABC file [.ABC]> <Output file [.NW]> <ABC Reference Number>\n"
    "\n"
    "<ABC file> is the ABC music file - .ABC extension will be added.\n"
    "<Output file> is the file to create - .NW extension will be added.\n"
    "<ABC Reference Number> is the ABC numeric X: reference.\n";

// Two lines of music give two staves; the w: line between them adds none. The header also
// exercises rewriting for display: "Kesh, The" is shown as "The Kesh" and "JIG" as "Jig".
constexpr const char* kKesh = "X:1\nT:Kesh, The\nC:Trad.\nO:Ireland\nR:JIG\nM:6/8\nL:1/8\nK:G\nGAG|\nw:la la\nBAB|\n";

// Splits at '\n' only, so a '\r' would stay in the line. A final newline adds no empty line, while
// a last line without one is kept: "a\n\nb" gives "a", "" and "b".
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    // Without a newline, end is npos and npos + 1 would wrap to 0, removing nothing and looping
    // forever; the rest of the text is dropped instead.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Checks the eight banner lines at the start of the console text and returns what follows them.
std::string AfterBanner(const std::string& console) {
  const std::vector<std::string> lines = SplitLines(console);
  if (lines.size() < 8) {
    ADD_FAILURE() << "no banner in:\n" << console;
    return console;
  }
  const std::string rule = std::string(24, ' ') + "-=-";
  EXPECT_EQ(lines[0], rule);
  EXPECT_EQ(lines[1], "STAVIX - ABC Music Notation to Noteworthy Converter");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].rfind(" Version 1.3", 0), 0u) << lines[3];
  // Something must follow the version on its line, but the wording is left open; the next two
  // lines are likewise checked only for indent and label.
  EXPECT_GT(lines[3].size(), std::string(" Version 1.3").size()) << "no credit";
  EXPECT_EQ(lines[4].find_first_not_of(' '), 5u) << lines[4];
  EXPECT_EQ(lines[5].rfind(std::string(10, ' ') + "E-mail: ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6], rule);
  EXPECT_EQ(lines[7], "");
  std::size_t start = 0;
  // Moves start just past the newline of each banner line; after eight rounds it stands on the
  // first character after the banner.
  for (int i = 0; i < 8; ++i) start = console.find('\n', start) + 1;
  return console.substr(start);
}

struct DriverRun {
  // The tests expect 0 or 1, so -1 cannot pass for the result of a run.
  int status = -1;
  std::string console;
};

// Takes the file system by reference, so a caller can pass a plain or a faulty one and examine
// what the run left in it afterwards.
DriverRun RunWith(FileSystem& files, const std::vector<std::string>& arguments) {
  StringConsole console;
  DriverRun run;
  run.status = RunStavix(arguments, files, console).status;
  run.console = console.text();
  return run;
}

// Takes the output name with its extension already added, as the console shows it: "tune.nw", not
// "tune".
std::string Opened(std::string_view output_name) {
  return "ABC file opened successfully. Creating file: \"" + std::string(output_name) + "\"\n";
}

TEST(Driver, ConsoleOfASuccessfulRun) {
  const std::string expected = Opened("tune.nw") +
                               "Finding X: reference for song...Found reference for song #1.\n"
                               "Reading ABC song information...\n"
                               "\n"
                               "     Title: The Kesh\n"
                               "  Composer: Trad.\n"
                               "    Origin: Ireland\n"
                               "    Rhythm: Jig\n"
                               "\n"
                               "Writing main staff information...Done\n"
                               "Writing individual staves...Done\n"
                               "Writing objects...Done\n"
                               "\n"
                               "Done! File successfully written.\n";
  const MemoryRun lf = testing::Convert(kKesh);
  EXPECT_EQ(lf.status, 0);
  EXPECT_EQ(AfterBanner(lf.console), expected);
  EXPECT_EQ(testing::ReadSuccessfulRun(lf).staves.size(), 2);

  // CR LF and CR files give the same run.
  for (const char* line_end : {"\r\n", "\r"}) {
    std::string abc;
    // Replaces each '\n' of the tune by the line end under test. Both the console text and the
    // output bytes must then equal those of the '\n' run.
    for (char c : std::string_view(kKesh)) abc += c == '\n' ? std::string(line_end) : std::string(1, c);
    const MemoryRun run = testing::Convert(abc);
    EXPECT_EQ(run.console, lf.console);
    EXPECT_EQ(run.output, lf.output);
  }
}

// Texts of the ABC file reach the console with their control characters as
// '?' (tabs kept), so that a hostile file cannot retitle or clear the
// terminal.
TEST(Driver, ControlCharactersOfTheFileReachTheConsoleAsQuestionMarks) {
  struct Case {
    std::string header;
    // Compared with a whole console line, so the indent and label belong to it. In the first case
    // ESC, BEL and ESC each become one '?', while the printable rest of the sequences, such as
    // "[2J", stays.
    std::string shown;  // the line of the console that shows the text
  };
  const Case cases[] = {
      {"T:\x1b]0;owned\x07\x1b[2J Reel\nK:G", "     Title: ?]0;owned??[2J Reel"},
      {"T:Reel\nC:Ann\tLee\x7f\x01\nK:G", "  Composer: Ann\tLee??"},
      {"T:Reel\nK:G\x1b[2J", "Writing objects...Unknown key signature: \"?[2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string abc = "X:1\n" + c.header + "\nGAG|\n";
    const MemoryRun run = testing::Convert(abc);
    const std::vector<std::string> lines = SplitLines(run.console);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.shown), lines.end()) << run.console;
    // Searches the whole console, not just the expected line, for the control characters used in
    // the cases. Tab is left out because it is passed through.
    EXPECT_EQ(run.console.find_first_of("\x01\x07\x1b\x7f"), std::string::npos);
    if (run.status != 0) {
      // Only the key case fails. Its message is the shown line without the leading "Writing
      // objects...", so the failure text must have its control characters replaced as well.
      EXPECT_EQ(run.failure, c.shown.substr(c.shown.find("Unknown")));
    }
  }
}

TEST(Driver, EmptyTuneBody) {
  const MemoryRun run = testing::Convert("X:1\nT:Silence\nK:G\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(testing::LastLine(run), "Done! File successfully written.");
  // With no music the objects step ends its line without "Done", unlike the run of kKesh, yet the
  // run still succeeds.
  EXPECT_NE(
      run.console.find("Writing individual staves...Done\nWriting objects...\nDone! File successfully written.\n"),
      std::string::npos)
      << run.console;
  // With no staves only the 22 bytes of the header are written. The fatal check also guards the
  // index on the next line.
  ASSERT_EQ(run.output.size(), 22u);
  EXPECT_EQ(run.output[0], 0);
}

// Three arguments are required; fewer or more print the banner and the usage. The status is 0, not
// 1, and the file count shows that no output was created.
TEST(Driver, WrongArgumentCountPrintsUsage) {
  const std::vector<std::vector<std::string>> argument_lists = {
      {}, {"tune"}, {"tune", "out"}, {"tune", "out", "1", "extra"}};
  for (const std::vector<std::string>& arguments : argument_lists) {
    SCOPED_TRACE(::testing::Message() << arguments.size() << " arguments");
    MemoryFileSystem files;
    files.AddFile("tune.abc", kKesh);
    const DriverRun run = RunWith(files, arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(AfterBanner(run.console), kUsage);
    EXPECT_EQ(files.FileCount(), 1u);
  }
}

TEST(Driver, FilesThatCannotBeUsed) {
  struct Case {
    const char* name;
    // Runs after tune.abc is added and before the files are counted, so whatever it puts in place
    // is part of the expected count.
    std::function<void(MemoryFileSystem&)> prepare;
    std::vector<std::string> arguments;
    std::string console;  // after the banner
  };
  // Some cases fix the order of the checks: with both a missing input and an existing output, the
  // input is reported. "tune.abc" as output gets no second extension, so it names the input itself
  // and must be refused.
  const Case cases[] = {
      {"missing input",
       [](MemoryFileSystem&) {},
       {"song", "out", "1"},
       "Error opening file (may not exist): song.abc\n"},
      {"existing output file",
       [](MemoryFileSystem& fs) { fs.AddFile("out.nw", "keep me"); },
       {"tune", "out", "1"},
       "Output file already found: \"out.nw\"  Not overwriting!\n"},
      {"existing output given whole",
       [](MemoryFileSystem& fs) { fs.AddFile("out.nw", "keep me"); },
       {"tune", "out.nw", "1"},
       "Output file already found: \"out.nw\"  Not overwriting!\n"},
      {"existing directory",
       [](MemoryFileSystem& fs) { fs.AddDirectory("out.nw"); },
       {"tune", "out", "1"},
       "Output file already found: \"out.nw\"  Not overwriting!\n"},
      {"missing folder",
       [](MemoryFileSystem&) {},
       {"tune", "missing/out", "1"},
       "Error creating file: missing/out.nw (No such file or directory)\n"},
      {"missing input before existing output",
       [](MemoryFileSystem& fs) { fs.AddFile("out.nw", "keep me"); },
       {"song", "out", "1"},
       "Error opening file (may not exist): song.abc\n"},
      {"the input as output",
       [](MemoryFileSystem&) {},
       {"tune", "tune.abc", "1"},
       "Output file already found: \"tune.abc\"  Not overwriting!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.AddFile("tune.abc", kKesh);
    c.prepare(files);
    const std::size_t file_count = files.FileCount();
    const DriverRun run = RunWith(files, c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(AfterBanner(run.console), c.console);
    EXPECT_EQ(files.FileCount(), file_count);
    const std::vector<std::uint8_t>& input = files.FileBytes("tune.abc");
    EXPECT_EQ(std::string(input.begin(), input.end()), kKesh);
    // Where a case put a file in the way, its content must survive. A count alone would miss a
    // file that was overwritten.
    if (files.HasFile("out.nw")) {
      const std::vector<std::uint8_t>& kept = files.FileBytes("out.nw");
      EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    }
  }
}

TEST(Driver, ReferenceThatIsNoNumberPrintsUsageAndLeavesNoFile) {
  // 9223372036854775808 is one more than the largest signed 64-bit number, and "7 " fails for its
  // trailing space.
  for (const char* reference : {"abc", "", "7 ", "1.5", "9223372036854775808"}) {
    SCOPED_TRACE(::testing::Message() << '"' << reference << '"');
    const MemoryRun run = testing::Convert(kKesh, reference);
    EXPECT_EQ(run.status, 0);
    // The reference is judged only after the output has been opened, so the "Creating file" line
    // comes before the usage. The status is 0 as for a wrong argument count, but here an output
    // file has to be removed again.
    EXPECT_EQ(AfterBanner(run.console), Opened("tune.nw") + kUsage);
    EXPECT_FALSE(run.output_left);
  }
}

// A failure that a line of the ABC is to blame for prints its one-line
// message on the console as ever, and on standard error the line and the
// field or bar that failed, in the form compilers and abcm2ps use.
TEST(Driver, TheLineAFailureAroseOnGoesToStandardError) {
  struct Case {
    const char* name;
    std::string abc;
    std::string message;
    std::string errors;
  };
  const Case cases[] = {
      {"meter in the body", "X:1\nT:t\nM:4/4\nL:1/8\nK:G\nABcd|\nM:2\nABcd|\n", "Invalid time signature.",
       "tune.abc:7: M:2\n"},
      {"key of the header, after a comment", "X:1\nT:t\n% a comment\nK:Q % no key\nABcd|\n",
       "Unknown key signature: \"Q\"", "tune.abc:4: K:Q\n"},
      {"inline key, lines ended by CR LF", "X:1\r\nT:t\r\nK:G\r\nAB|\r\ncd [K:Hmaj] ef|\r\n",
       "Unknown key signature: \"Hmaj\"", "tune.abc:5: K:Hmaj\n"},
      {"length of the header", "X:1\nT:t\nL:1/3\nK:G\nAB|\n", "Invalid note length: \"1/3\"", "tune.abc:3: L:1/3\n"},
      {"tempo", "X:1\nT:t\nQ:1/4=\nK:G\nAB|\n", "Invalid tempo: \"1/4=\"", "tune.abc:3: Q:1/4=\n"},
      {"bar line, the second tune", "X:1\nK:G\nAB|\n\nX:2\nK:G\nAB|\ncd [|: ef|\n", "Invalid bar line: \"[|:\"",
       "tune.abc:8: [|:\n"},
      {"X: line without a number", "X:x\nT:t\nK:G\nAB|\n",
       "Error - reference number expected after X:", "tune.abc:1: X:x\n"},
      // A failure of the whole file names no line.
      {"tune not in the file", "X:2\nK:G\nAB|\n", "No reference found for song #1.", ""},
      {"converted", "X:1\nK:G\nAB|\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the bar line case begins with a whole first tune and a blank line, so it alone asks for
    // tune 2. The other cases ask for tune 1, including the one whose file holds only X:2.
    const MemoryRun run = testing::Convert(c.abc, c.abc.starts_with("X:1\nK:G\nAB|\n\n") ? "2" : "1");
    EXPECT_EQ(run.failure, c.message);
    if (!c.message.empty()) {
      EXPECT_TRUE(testing::LastLine(run).ends_with(c.message)) << run.console;
    }
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(Driver, FailuresLeaveNoFile) {
  std::string too_many_staves = "X:1\nK:G\n";
  // One staff per line of music makes 256, one more than the 255 that still fit.
  for (int i = 0; i < 256; ++i) too_many_staves += "abc|\n";
  struct Case {
    const char* name;
    std::string abc;
    const char* reference;
    std::string console_end;
  };
  // A malformed X: line ends the search even though a valid X:1 follows it. Too many staves is
  // reported before any "Writing" step. substr(8) cuts the eight characters "X:1\nK:G\n" so that
  // X:007 can replace them; asked for as "$7", the tune is named as song #7.
  const Case cases[] = {
      {"tune not found", kKesh, "5",
       Opened("tune.nw") + "Finding X: reference for song...No reference found for song #5.\n"},
      {"malformed X: line first", std::string("X:\n") + kKesh, "1",
       Opened("tune.nw") + "Finding X: reference for song...Error - reference number expected after X:\n"},
      {"too many staves", too_many_staves, "1", "Reading ABC song information...\n\n\nToo many staves in song #1.\n"},
      {"too many staves, shown number", "X:007\nK:G\n" + too_many_staves.substr(8), "$7",
       "Reading ABC song information...\n\n\nToo many staves in song #7.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryRun run = testing::Convert(c.abc, c.reference);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.console.ends_with(c.console_end)) << run.console;
    EXPECT_FALSE(run.output_left);
  }
}

TEST(Driver, TwoHundredFiftyFiveStavesFit) {
  std::string abc = "X:1\nK:G\n";
  for (int i = 0; i < 255; ++i) abc += "abc|\n";
  const MemoryRun run = testing::Convert(abc);
  const NwFile file = testing::ReadSuccessfulRun(run);
  EXPECT_EQ(file.staves.size(), 255);
  // Stops the test here if the count is wrong, since back() must not be called on an empty vector.
  ASSERT_EQ(file.staves.size(), 255u);
  // The last baseline is 90 * 255 - 15 = 22935, which shows that positions still hold at the
  // largest staff count.
  EXPECT_EQ(file.staves.back().baseline, 90 * 255 - 15);
  EXPECT_NE(run.console.find("Writing objects...Done\n"), std::string::npos);
}

TEST(Driver, WriteFailuresLeaveNoFile) {
  struct Case {
    const char* name;
    std::size_t write_limit;
    bool fail_close;
    const char* console_end;
  };
  // The limits follow the order of writing: 0 fails in the header, 22 lets the header through, and
  // 22 * 3 = 66 also lets through the entries of the two staves of kKesh, so the objects fail. The
  // closing case lifts the limit, so the error comes only after the objects are reported done.
  const Case cases[] = {
      {"NW header", 0, false, "Writing main staff information...Error writing to .NW file.\n"},
      {"staff table", 22, false, "Writing individual staves...Error writing to file!\n"},
      {"object block", 22 * 3, false, "Writing objects...Error writing to file!\n"},
      {"closing", std::numeric_limits<std::size_t>::max(), true, "Writing objects...Done\nError writing to file!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.AddFile("tune.abc", kKesh);
    FaultyFileSystem faulty(files);
    faulty.write_limit = c.write_limit;
    faulty.fail_close = c.fail_close;
    const DriverRun run = RunWith(faulty, {"tune", "tune", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.console.ends_with(c.console_end)) << run.console;
    // Looks in the wrapped file system, where a partly written output would remain if the driver
    // did not remove it.
    EXPECT_FALSE(files.HasFile("tune.nw"));
  }
}

TEST(Driver, RunningOutOfMemoryEndsTheRunAndLeavesNoFile) {
  struct Case {
    const char* name;
    bool on_open, on_create;
  };
  const Case cases[] = {{"opening the input", true, false}, {"creating the output", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    files.AddFile("tune.abc", kKesh);
    FaultyFileSystem faulty(files);
    faulty.out_of_memory_on_open = c.on_open;
    faulty.out_of_memory_on_create = c.on_create;
    const DriverRun run = RunWith(faulty, {"tune", "tune", "1"});
    EXPECT_EQ(run.status, 1);
    // The newline before the message is required, so it stands on a line of its own even when
    // memory runs out partway through a line.
    EXPECT_TRUE(run.console.ends_with("\nOut of memory.\n")) << run.console;
    EXPECT_EQ(files.FileCount(), 1u);
  }
}

TEST(Driver, NamesAreUsedAsTyped) {
  const std::string long_name(100, 'n');
  struct Case {
    std::string input_argument;
    std::string output_argument;
    std::string input_file;   // the file that must be opened
    std::string output_file;  // the file that must be created
  };
  // Letter case is kept and long names are not cut. A dot anywhere in the typed output name, even
  // in a folder, keeps .nw from being added: "OUT" becomes "OUT.nw", but "out." and "my.d/Result"
  // stay as they are.
  const Case cases[] = {
      {"Song", "OUT", "Song.abc", "OUT.nw"},
      {"TUNES.ABC", "Out.NW", "TUNES.ABC", "Out.NW"},
      {"song.", "out.", "song.", "out."},
      {"dir.v/Tune", "out", "dir.v/Tune", "out.nw"},
      {"tune", "my.d/Result", "tune.abc", "my.d/Result"},
      {"dir/tune", "dir/out", "dir/tune.abc", "dir/out.nw"},
      {long_name, long_name, long_name + ".abc", long_name + ".nw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input_argument + " " + c.output_argument);
    MemoryFileSystem files;
    files.AddDirectory("dir.v");
    files.AddDirectory("my.d");
    files.AddDirectory("dir");
    // The expected input is the only file present, so opening any other name makes the run fail.
    files.AddFile(c.input_file, kKesh);
    const DriverRun run = RunWith(files, {c.input_argument, c.output_argument, "1"});
    EXPECT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(AfterBanner(run.console).rfind(Opened(c.output_file), 0), 0u) << run.console;
    EXPECT_TRUE(files.HasFile(c.output_file));
    // The input and the new output; the three folders are not counted.
    EXPECT_EQ(files.FileCount(), 2u);
  }
}

TEST(Driver, MissingInputIsNamedAsUsed) {
  MemoryFileSystem files;
  files.AddFile("song.abc", kKesh);  // the lower-cased name is another file
  const DriverRun run = RunWith(files, {"Song", "Out", "1"});
  EXPECT_EQ(run.status, 1);
  // The message gives the name that was tried, with its extension and the capital letter as typed.
  EXPECT_EQ(AfterBanner(run.console), "Error opening file (may not exist): Song.abc\n");
  EXPECT_EQ(files.FileCount(), 1u);
}

}  // namespace
}  // namespace stavix
