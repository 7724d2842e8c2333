// Whole collections: every tune converted in one pass must hold the bytes and
// the message of converting that tune alone with stavix.
#include "driver/collection.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/collection_report.h"
#include "driver/driver.h"
#include "support/conversion.h"
#include "support/temp_folder.h"
#include "system/memory_file_system.h"
#include "testing/faulty_file_system.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Runs whole ABC collections through ConvertCollection and compares the files and messages with
// what the single-tune converter gives for the same text. The first tests work in a
// MemoryFileSystem: ConvertInMemory gathers the summary and the reported tunes, and
// ExpectSameAsStavix converts single tunes again, alone, as the measure. A FaultyFileSystem laid
// over the memory files makes writes, closes and memory fail. Outside Windows, CollectionProgram
// then starts the built programs in a temporary folder and checks exit status, console text, files
// and what signals leave behind. Expectations are matched to tunes by index, so the order in which
// tunes are reported matters throughout.
struct CollectionRun {
  CollectionSummary summary;
  std::vector<CollectionTune> tunes;
};

// Converts into the folder "out", which the memory file system gets, on
// `workers` threads; the run goes through `through` when it is given (a file
// system over `files`).
CollectionRun ConvertInMemory(std::string_view abc, MemoryFileSystem& files,
                              std::size_t read_block = kCollectionReadBlock, FileSystem* through = nullptr,
                              unsigned workers = 0) {
  files.AddDirectory("out");
  MemorySource input(abc);
  CollectionRun run;
  CollectionEvents events;
  // Tunes are kept in the order they are reported, which the tests expect to be the order of the
  // text for any number of workers. The vector has no lock, so calls of tune_done must not
  // overlap.
  events.tune_done = [&](const CollectionTune& tune) { run.tunes.push_back(tune); };
  run.summary = ConvertCollection(input, "out", through ? *through : files, events, read_block, workers);
  return run;
}

// The text from the start of the line, counted from 1, on; any line end.
std::string_view FromLine(std::string_view text, std::uint64_t line) {
  std::size_t at = 0;
  for (std::uint64_t k = 1; k < line && at < text.size(); ++k) {
    at = text.find_first_of("\r\n", at);
    // A text with fewer lines than asked for gives an empty view.
    if (at == std::string_view::npos) return {};
    // A CRLF pair is one line end. Stepping over its two characters one at a time would count each
    // line twice and return text from too early a line.
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  }
  return text.substr(at);
}

// The first tune of each number against `stavix tune.abc tune.nw X` on the
// same text; a later tune with the number, converted under X-2.nw …, against
// stavix on the text from its X: line on.
void ExpectSameAsStavix(std::string_view abc, const CollectionRun& run, const MemoryFileSystem& files) {
  // Holds the numbers met so far. Inserting a number a second time fails, which is how a first
  // tune is told from a repeat.
  std::set<ReferenceNumber> seen;
  for (const CollectionTune& tune : run.tunes) {
    // A repeat is compared on text cut at its own X: line, because in the whole text the same
    // number leads to the first tune that has it. The cut text makes the repeat the first.
    if (tune.number && tune.ordinal > 1 && tune.outcome == TuneOutcome::kConverted) {
      SCOPED_TRACE(DescribeTune(tune));
      const MemoryRun alone = RunInMemory(FromLine(abc, tune.line), std::to_string(*tune.number));
      const std::string path = TuneFileName("out", *tune.number, tune.ordinal);
      EXPECT_EQ(alone.status, 0);
      EXPECT_TRUE(files.FileBytes(path) == alone.output) << path << " differs from stavix's file";
    }
    // A tune without a number cannot be asked for alone. The insert has to stay ahead of the skip
    // below, so that a number counts as seen even when its first tune found its file already
    // there.
    if (!tune.number || !seen.insert(*tune.number).second) continue;
    // The lone run is given the text and the number but not `files`, so it cannot meet the file
    // that stopped this tune, and there is nothing to compare.
    if (tune.message.starts_with("Output file already found")) continue;
    SCOPED_TRACE(DescribeTune(tune));
    const MemoryRun alone = RunInMemory(abc, std::to_string(*tune.number));
    const std::string path = TuneFileName("out", *tune.number);
    // The lone run decides what is expected. If it succeeds, the collection must have written the
    // same bytes; if it fails, the collection must give the same message and leave no file under
    // the tune's name.
    if (alone.status == 0) {
      EXPECT_EQ(tune.outcome, TuneOutcome::kConverted);
      EXPECT_TRUE(files.FileBytes(path) == alone.output) << path << " differs from stavix's file";
    } else {
      EXPECT_EQ(tune.outcome, TuneOutcome::kFailed);
      EXPECT_EQ(tune.message, alone.failure);
      EXPECT_TRUE(alone.console.ends_with(alone.failure + "\n")) << alone.console;
      EXPECT_FALSE(files.HasFile(path));
    }
  }
}

// Replaces each LF and copies the other characters, so the text passed in should use plain LF. The
// number of lines does not change, which is why the line numbers in the expected reports hold for
// all three line ends.
std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string result;
  for (char c : text) result += c == '\n' ? std::string(line_end) : std::string(1, c);
  return result;
}

using testing::ReadWholeFile;

constexpr const char* kCollection =
    "% Tunes for the collection test\n"  // 1
    "X:1\n"
    "T:First\n"
    "M:4/4\n"
    "L:1/8\n"
    "K:G\n"
    "GABc dedB|\n"
    "X:2\n"  // 8: no empty line before it
    "T:Kesh, The\n"
    "M:6/8\n"
    "K:D\n"
    "DFA dfa|\n"
    "\n"
    "X:3\n"  // 14
    "T:Broken\n"
    "L:1/3\n"
    "K:G\n"
    "abc|\n"
    "\n"
    "x : 1 % the same number again\n"  // 20
    "T:Again\n"
    "K:G\n"
    "abc|\n"
    "\n"
    "X:4\n"  // 25: its file is there already
    "T:Fourth\n"
    "K:G\n"
    "abc|\n"
    "\n"
    "X:\n"  // 30
    "T:No number\n"
    "K:G\n"
    "abc|\n"
    "\n"
    "X:5\n"  // 35: its search stops at the line without a number
    "T:After\n"
    "K:G\n"
    "abc|\n"
    "\n"
    "X:2\n"  // 40
    "T:Late\n"
    "K:G\n"
    "abc|";  // no line end at the very end

// Converts the same text with three line ends and three pairs of read block and worker count, nine
// runs in all. Each run must give the same tunes, reports, summary and files.
TEST(Collection, EachTuneAsStavixConvertsIt) {
  struct Expected {
    std::optional<ReferenceNumber> number;
    TuneOutcome outcome;
    std::string report;  // DescribeTune; empty for a tune converted under its own number
  };
  // In the order of the text. A repeated number is still a converted tune but gets a report,
  // because its file has another name than its number alone. X:5 fails although its own lines are
  // sound, since the search for its number meets the X: line without one first.
  const Expected expected[] = {
      {1, TuneOutcome::kConverted, ""},
      {2, TuneOutcome::kConverted, ""},
      {3, TuneOutcome::kFailed, "X:3 (line 14) \"Broken\" failed: Invalid note length: \"1/3\""},
      {1, TuneOutcome::kConverted, "X:1 (line 20) \"Again\" saved as 1-2.nw: X:1 came first on line 2"},
      {4, TuneOutcome::kSkipped,
       "X:4 (line 25) \"Fourth\" skipped: Output file already found: \"out/4.nw\"  Not overwriting!"},
      {std::nullopt, TuneOutcome::kFailed,
       "X:? (line 30) \"No number\" failed: Error - reference number expected after X:"},
      {5, TuneOutcome::kFailed, "X:5 (line 35) \"After\" failed: Error - reference number expected after X:"},
      {2, TuneOutcome::kConverted, "X:2 (line 40) \"Late\" saved as 2-2.nw: X:2 came first on line 8"},
  };
  for (const char* line_end : {"\n", "\r\n", "\r"}) {
    // A read block of 7 bytes cuts through lines such as "T:Kesh, The", which has 11 characters,
    // so the reader has to join pieces. The worker counts 1, 8 and 3 show that threads change
    // neither the order nor the bytes.
    for (const auto& [read_block, workers] :
         {std::pair{kCollectionReadBlock, 1u}, std::pair{kCollectionReadBlock, 8u}, std::pair{std::size_t{7}, 3u}}) {
      // "\r\n" and "\r" both begin with CR, so the second character tells them apart. For "\r"
      // that is the closing null, which counts as false.
      SCOPED_TRACE(::testing::Message() << "line end "
                                        << (line_end[0] == '\n' ? "LF"
                                            : line_end[1]       ? "CRLF"
                                                                : "CR")
                                        << ", read block " << read_block << ", " << workers << " workers");
      const std::string abc = WithLineEnds(kCollection, line_end);
      MemoryFileSystem files;
      // Has to be there before the run, so that X:4 finds its name taken. The bytes are compared
      // again at the end to show that the file was not written to.
      files.AddFile("out/4.nw", "keep");
      const CollectionRun run = ConvertInMemory(abc, files, read_block, nullptr, workers);

      // Stops the test when the counts differ, because the loop below uses one index for both
      // lists.
      ASSERT_EQ(run.tunes.size(), std::size(expected));
      for (std::size_t i = 0; i < run.tunes.size(); ++i) {
        EXPECT_EQ(run.tunes[i].number, expected[i].number) << i;
        EXPECT_EQ(run.tunes[i].outcome, expected[i].outcome) << i;
        if (!expected[i].report.empty()) {
          EXPECT_EQ(DescribeTune(run.tunes[i]), expected[i].report);
        }
      }
      ExpectSameAsStavix(abc, run, files);
      EXPECT_EQ(DescribeSummary(run.summary),
                "8 tunes: 4 converted, 3 failed, 1 skipped. 2 tunes repeat an earlier X: number: their files are"
                " named X-2.nw, X-3.nw and so on.");
      // 1.nw, 2.nw, 1-2.nw, 2-2.nw and the file that was there
      EXPECT_EQ(files.FileCount(), 5u);
      EXPECT_TRUE(files.HasFile("out/1-2.nw"));
      EXPECT_TRUE(files.HasFile("out/2-2.nw"));
      EXPECT_EQ(files.FileBytes("out/4.nw"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
      // CountTunes gets a source of its own, at the start of the text. Its count must agree with
      // the tunes the conversion reports, including failed, skipped and numberless ones: 8 here.
      MemorySource input(abc);
      EXPECT_EQ(CountTunes(input, read_block), std::size(expected));
    }
  }
}

// Applies each fault twice, to a lone conversion of X:1 and to the whole collection. The message
// of the lone run is the one expected for the collection's first tune, so no wording is written
// down here.
TEST(Collection, WriteFaultsFailTheTuneAndLeaveNoFile) {
  struct Fault {
    const char* name;
    std::size_t write_limit;
    bool close_fails;
  };
  // The first two cases differ only in how far the writing gets before it is stopped. The third
  // lifts the limit to the largest size_t, so that the close is what fails.
  const Fault faults[] = {{"the header write fails", 10, false},
                          {"a later write fails", 30, false},
                          {"the close fails", std::numeric_limits<std::size_t>::max(), true}};
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    auto with_fault = [&](FaultyFileSystem& files) {
      files.fail_close = fault.close_fails;
      files.write_limit = fault.write_limit;
    };
    MemoryFileSystem alone_files;
    FaultyFileSystem faulty_alone(alone_files);
    with_fault(faulty_alone);
    // The input is put straight into the memory files beneath the faulty layer, so the write limit
    // does not touch it.
    alone_files.AddFile("tune.abc", kCollection);
    const std::string arguments[] = {"tune.abc", "tune.nw", "1"};
    StringConsole console;
    const StavixOutcome alone = RunStavix(arguments, faulty_alone, console);
    ASSERT_EQ(alone.status, 1);
    ASSERT_TRUE(alone.failure.has_value());
    EXPECT_TRUE(console.text().ends_with(alone.failure->message + "\n")) << console.text();

    MemoryFileSystem files;
    FaultyFileSystem faulty(files);
    with_fault(faulty);
    const CollectionRun run = ConvertInMemory(kCollection, files, kCollectionReadBlock, &faulty);
    EXPECT_EQ(run.summary.converted, 0u);
    // The collection's text comes from a MemorySource and not from `files`. A count of 0 therefore
    // means that no tune left even part of a file.
    EXPECT_EQ(files.FileCount(), 0u);
    ASSERT_FALSE(run.tunes.empty());
    EXPECT_EQ(run.tunes[0].message, alone.failure->message);
  }
}

TEST(Collection, ReportLinesShowControlCharactersAsQuestionMarks) {
  const std::string abc =
      "X:1\nT:\x1b]0;owned\x07\nL:1/3\x1b[2J\nK:G\nabc|\n\n"
      "X:1\nT:Again\x1b[H\nK:G\nabc|\n";
  MemoryFileSystem files;
  const CollectionRun run = ConvertInMemory(abc, files);
  ASSERT_EQ(run.tunes.size(), 2u);
  EXPECT_EQ(DescribeTune(run.tunes[0]), "X:1 (line 1) \"?]0;owned?\" failed: Invalid note length: \"1/3?[2J\"");
  EXPECT_EQ(DescribeTune(run.tunes[1]), "X:1 (line 7) \"Again?[H\" saved as 1-2.nw: X:1 came first on line 1");
  ExpectSameAsStavix(abc, run, files);
}

TEST(Collection, RunningOutOfMemoryFailsTheTune) {
  MemoryFileSystem files;
  FaultyFileSystem faulty(files);
  // Memory runs out when a tune's file is created. This must come back as the failure of that
  // tune: ConvertCollection still returns, and its summary can be read.
  faulty.out_of_memory_on_create = true;
  const CollectionRun run = ConvertInMemory(kCollection, files, kCollectionReadBlock, &faulty);
  ASSERT_FALSE(run.tunes.empty());
  EXPECT_EQ(DescribeTune(run.tunes[0]), "X:1 (line 2) \"First\" failed: Out of memory.");
  EXPECT_EQ(run.summary.converted, 0u);
  EXPECT_EQ(files.FileCount(), 0u);
}

// With the files there already: replaced when the tune's bytes differ, left
// alone when they are the same, and when the tune fails; a tune without a
// file gets a new one. The files take the prefix of their ABC file.
TEST(Collection, ReplacingChangesOnlyTheFilesWhoseBytesChange) {
  const std::string abc =
      "X:1\nT:Same\nK:G\nGAB|\n\nX:2\nT:Mended\nK:D\nDEF|\n\nX:3\nT:Broken\nL:1/3\nK:G\nG|\n\n"
      "X:4\nT:New\nK:C\nCDE|\n\nX:1\nT:Again\nK:A\nABc|\n";
  MemoryFileSystem files;
  files.AddDirectory("out");
  // The existing file for X:1 is made from the lone converter's own output, so the collection
  // arrives at the same bytes and has no reason to replace it.
  const std::vector<std::uint8_t> same = RunInMemory(abc, "1").output;
  files.AddFile("out/book_1.nw", std::string(same.begin(), same.end()));
  files.AddFile("out/book_2.nw", "before the mending");
  files.AddFile("out/book_3.nw", "kept");
  MemorySource input(abc);
  std::vector<CollectionTune> tunes;
  CollectionEvents events;
  events.tune_done = [&](const CollectionTune& tune) { tunes.push_back(tune); };
  CollectionOutput output;
  output.folder = "out";
  output.prefix = "book_";
  output.replace = true;
  const CollectionSummary summary = ConvertCollection(input, output, files, events);

  // An unchanged file still counts as converted: 1 replaced, 1 left as it was and 2 newly made
  // give the 4.
  EXPECT_EQ(DescribeSummary(summary),
            "5 tunes: 4 converted, 1 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is named"
            " X-2.nw. 1 file replaced, 1 left as they were (the same bytes).");
  ASSERT_EQ(tunes.size(), 5u);
  // In the order of the text. The third tune fails and still carries kMade, so `change` says
  // something only about a converted tune.
  const FileChange changes[] = {FileChange::kUnchanged, FileChange::kReplaced, FileChange::kMade, FileChange::kMade,
                                FileChange::kMade};
  for (std::size_t k = 0; k < tunes.size(); ++k) EXPECT_EQ(tunes[k].change, changes[k]) << k;
  EXPECT_EQ(tunes[2].outcome, TuneOutcome::kFailed);
  EXPECT_EQ(tunes[2].message, "Invalid note length: \"1/3\"");
  EXPECT_EQ(DescribeTune(tunes[4]), "X:1 (line 22) \"Again\" saved as book_1-2.nw: X:1 came first on line 1");
  EXPECT_EQ(files.FileBytes("out/book_1.nw"), same);
  EXPECT_EQ(files.FileBytes("out/book_2.nw"), RunInMemory(abc, "2").output);
  EXPECT_EQ(files.FileBytes("out/book_3.nw"), std::vector<std::uint8_t>({'k', 'e', 'p', 't'}));
  EXPECT_EQ(files.FileBytes("out/book_4.nw"), RunInMemory(abc, "4").output);
  EXPECT_TRUE(files.HasFile("out/book_1-2.nw"));
  // These are the files of the four numbers and book_1-2.nw. A working file left behind would
  // raise the count.
  EXPECT_EQ(files.FileCount(), 5u);
}

// A replacing file whose write fails leaves the old file, and the tune fails.
TEST(Collection, AFailedReplaceLeavesTheOldFile) {
  MemoryFileSystem files;
  files.AddDirectory("out");
  files.AddFile("out/1.nw", "old");
  FaultyFileSystem faulty(files);
  // The same limit stops the header write in the fault cases above, so the new content never
  // becomes complete. The old file can only survive this if the new bytes are not written over it
  // in place.
  faulty.write_limit = 10;
  MemorySource input(std::string_view("X:1\nT:One\nK:G\nGAB|\n"));
  std::vector<CollectionTune> tunes;
  CollectionEvents events;
  events.tune_done = [&](const CollectionTune& tune) { tunes.push_back(tune); };
  CollectionOutput output;
  output.folder = "out";
  output.replace = true;
  const CollectionSummary summary = ConvertCollection(input, output, faulty, events);
  EXPECT_EQ(summary.failed, 1u);
  ASSERT_EQ(tunes.size(), 1u);
  EXPECT_EQ(tunes[0].message, "Error writing to file!");
  EXPECT_EQ(files.FileBytes("out/1.nw"), std::vector<std::uint8_t>({'o', 'l', 'd'}));
}

TEST(Collection, TuneFileNames) {
  struct Case {
    const char* folder;
    std::uint32_t ordinal;  // among the tunes numbered 7
    const char* name;
  };
  // Ordinal 1 gives the number alone, and a higher one is added after a hyphen. A slash goes
  // between folder and name unless the folder is empty or already ends in a separator; on Windows
  // a backslash or the colon of a drive ends it too.
  const Case cases[] = {
      {"out", 1, "out/7.nw"},
      {"out/", 1, "out/7.nw"},
      {"", 1, "7.nw"},
      {"out", 2, "out/7-2.nw"},
      {"", 12, "7-12.nw"},
#ifdef _WIN32
      {"C:\\tunes\\", 1, "C:\\tunes\\7.nw"},
      {"D:", 3, "D:7-3.nw"},
#else
      {"out\\", 1, "out\\/7.nw"},  // a backslash is part of a Linux name
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(TuneFileName(c.folder, 7, c.ordinal), c.name) << c.folder;
}

TEST(Collection, EveryCorpusTuneAsStavixConvertsIt) {
  std::vector<fs::path> abc_files;
  for (const char* folder : {STAVIX_CORPUS_DIR, STAVIX_SOURCE_DIR "/examples"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().extension() == ".abc") abc_files.push_back(entry.path());
  }
  // Without this check a wrong or empty corpus folder would let the test pass with nothing
  // compared.
  ASSERT_FALSE(abc_files.empty());
  for (const fs::path& path : abc_files) {
    SCOPED_TRACE(path.string());
    const std::string abc = ReadWholeFile(path);
    MemoryFileSystem files;
    const CollectionRun run = ConvertInMemory(abc, files);
    // ExpectSameAsStavix is also content when both sides fail alike, so a file in which no tune
    // converts has to be caught here.
    EXPECT_GT(run.summary.converted, 0u);
    ExpectSameAsStavix(abc, run, files);
  }
}

#ifndef _WIN32
// The Linux program itself; the Windows programs run under Wine in tests/windows/wine_test.
// The stavix-all program itself, in a fresh folder.
class CollectionProgram : public testing::TempFolderTest {
 protected:
  // Starts stavix-all in the folder; its standard output goes to the file
  // "console", its standard error (not a terminal: no progress bar) to "errors".
  pid_t Start(const std::vector<std::string>& arguments, std::vector<std::string> environment = {},
              const char* program = STAVIX_ALL_BINARY) const {
    // The child sets up its environment, output files and folder and then becomes the program,
    // while the parent returns at once with its process id.
    const pid_t child = ::fork();
    if (child == 0) {
      // putenv keeps the pointer instead of copying the text, so the strings must outlive the
      // call. `environment` is the child's own copy and lasts until execv replaces the process.
      for (std::string& variable : environment) ::putenv(variable.data());
      // Both files are emptied at each start, so Console() and "errors" show the latest run only.
      // A test that needs the text of an earlier run has to read it before starting the next.
      const int console = ::open((folder_ / "console").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errors = ::open((folder_ / "errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // If the setup fails, the child leaves with _exit and not exit, so that it does not run the
      // test program's exit handlers or flush its copied buffers a second time.
      if (console < 0 || errors < 0 || ::dup2(console, STDOUT_FILENO) < 0 || ::dup2(errors, STDERR_FILENO) < 0 ||
          ::chdir(folder_.c_str()) != 0)
        ::_exit(127);
      // The program's own name comes first and a null pointer must end the list. The casts are
      // there because execv takes pointers to non-const characters, though it does not change
      // them.
      std::vector<char*> argv = {const_cast<char*>(program)};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(program, argv.data());
      ::_exit(127);
    }
    // The caller has to collect the child, with Wait or waitpid, before it reads the output files;
    // until then they may be incomplete.
    return child;
  }
  static int Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A normal exit gives its own status, and death by a signal gives 128 plus the signal's
    // number, as in a shell: SIGKILL is 9 and gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int Run(const std::vector<std::string>& arguments) const { return Wait(Start(arguments)); }
  std::string Console() const { return ReadWholeFile(folder_ / "console"); }

  // Every file written into `out`, by name.
  std::map<std::string, std::string> Written(const std::string& out) const {
    // Hidden names are listed as well, so a working file left behind shows up when the map is
    // compared. The folder must exist, since the iterator throws otherwise.
    std::map<std::string, std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / out))
      written[entry.path().filename().string()] = ReadWholeFile(entry.path());
    return written;
  }
};

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string LastLineOf(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // With the closing line ends gone, the last line is what follows the last LF: "a\nb\n" gives
  // "b". A text of one line is returned whole.
  const std::size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

TEST_F(CollectionProgram, ConvertsIntoANewFolderAndNeverOverwrites) {
  const std::string examples = STAVIX_SOURCE_DIR "/examples/tunes.abc";
  const std::string abc = ReadWholeFile(examples);
  std::map<std::string, std::string> expected;
  for (const char* number : {"1", "2", "3", "4"})
    expected[std::string(number) + ".nw"] = AsString(RunInMemory(abc, number).output);

  EXPECT_EQ(Run({examples, "new"}), 0);
  EXPECT_EQ(Console(), "4 tunes: 4 converted, 0 failed, 0 skipped.\n");
  EXPECT_EQ(Written("new"), expected);

  // Even an empty file counts as existing. The expected map is emptied at the same place, so the
  // comparison after the second run shows that the file was not filled again.
  fs::resize_file(folder_ / "new" / "2.nw", 0);
  expected["2.nw"].clear();
  EXPECT_EQ(Run({examples, "new"}), 1);
  EXPECT_NE(Console().find("X:2 (line 16) \"Lantern Walk\" skipped: Output file already found: \"new/2.nw\""),
            std::string::npos)
      << Console();
  EXPECT_NE(Console().find("4 tunes: 0 converted, 0 failed, 4 skipped.\n"), std::string::npos) << Console();
  EXPECT_EQ(Written("new"), expected);

  // Three ways to end without converting: an input that is not there and a folder whose parent is
  // not there give status 1, while a missing folder argument is wrong usage and gives 2. The
  // unreadable input must not leave an empty output folder either.
  EXPECT_EQ(Run({"missing.abc", "other"}), 1);
  EXPECT_EQ(Run({examples}), 2);
  EXPECT_EQ(Run({examples, "missing-parent/new"}), 1);
  EXPECT_FALSE(fs::exists(folder_ / "other"));
}

// A tune whose file is there is skipped, whether it would convert or fail,
// as stavix's existence test before the conversion skips it.
TEST_F(CollectionProgram, ATuneWhoseFileIsThereIsSkipped) {
  // X:3 comes after a tune without a number. With its name free it would fail in the search for
  // its number, as X:5 does in kCollection; here its existing file is found first and it is
  // skipped.
  WriteFile("book.abc",
            "X:1\nT:Converts\nK:G\nabc|\n\n"
            "X:2\nT:Fails\nL:1/3\nK:G\nabc|\n\n"
            "X:\nT:No number\nK:G\nabc|\n\n"
            "X:3\nT:After it\nK:G\nabc|\n");
  fs::create_directory(folder_ / "out");
  for (const char* name : {"1.nw", "2.nw", "3.nw"}) WriteFile(std::string("out/") + name, "keep");
  EXPECT_EQ(Run({"book.abc", "out"}), 1);
  EXPECT_EQ(Console(),
            "X:1 (line 1) \"Converts\" skipped: Output file already found: \"out/1.nw\"  Not overwriting!\n"
            "X:2 (line 6) \"Fails\" skipped: Output file already found: \"out/2.nw\"  Not overwriting!\n"
            "X:? (line 12) \"No number\" failed: Error - reference number expected after X:\n"
            "X:3 (line 17) \"After it\" skipped: Output file already found: \"out/3.nw\"  Not overwriting!\n"
            "4 tunes: 0 converted, 1 failed, 3 skipped.\n");
  // The extra parentheses keep the commas in the braces from being read as further arguments of
  // the macro.
  EXPECT_EQ(Written("out"), (std::map<std::string, std::string>{{"1.nw", "keep"}, {"2.nw", "keep"}, {"3.nw", "keep"}}));
}

// Several ABC files and a folder of them into one folder, each file's tunes
// after its name; again with --replace, a mended tune's file alone is
// replaced (a new file in its place), the others keep theirs.
TEST_F(CollectionProgram, SeveralFilesIntoOneFolderThenReplaced) {
  fs::create_directory(folder_ / "more");
  WriteFile("jigs.abc", "X:1\nT:Kesh\nK:G\nGAG|\n\nX:1\nT:Again\nK:D\nDED|\n");
  WriteFile("more/reels.abc", "X:1\nT:Silver Spear\nK:D\nFAA|\n");
  WriteFile("more/polkas.ABC", "X:2\nT:Britches\nK:G\nBAB|\n");
  WriteFile("more/read-me.txt", "X:9\nK:C\nC|\n");
  // The status is 0 in spite of the repeated number, because a repeat is converted and is no
  // failure. The folder's files are handled in the order of their names, polkas before reels.
  EXPECT_EQ(Run({"jigs.abc", "more", "out"}), 0);
  EXPECT_EQ(Console(),
            "jigs.abc: X:1 (line 6) \"Again\" saved as jigs_1-2.nw: X:1 came first on line 1\n"
            "jigs.abc: 2 tunes: 2 converted, 0 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is"
            " named X-2.nw.\n"
            "more/polkas.ABC: 1 tune: 1 converted, 0 failed, 0 skipped.\n"
            "more/reels.abc: 1 tune: 1 converted, 0 failed, 0 skipped.\n"
            "3 ABC files: 4 tunes: 4 converted, 0 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is"
            " named X-2.nw.\n");
  const std::map<std::string, std::string> first = Written("out");
  EXPECT_EQ(first, (std::map<std::string, std::string>{
                       {"jigs_1.nw", AsString(RunInMemory(ReadFile("jigs.abc"), "1").output)},
                       {"jigs_1-2.nw", AsString(RunInMemory("X:1\nT:Again\nK:D\nDED|\n", "1").output)},
                       {"polkas_2.nw", AsString(RunInMemory(ReadFile("more/polkas.ABC"), "2").output)},
                       {"reels_1.nw", AsString(RunInMemory(ReadFile("more/reels.abc"), "1").output)}}));

  // Without --replace the files there are kept and the tunes skipped.
  EXPECT_EQ(Run({"more", "out"}), 1);
  EXPECT_NE(Console().find("2 ABC files: 2 tunes: 0 converted, 0 failed, 2 skipped.\n"), std::string::npos)
      << Console();

  // The inode number tells a new file under the old name from an old file written over in place,
  // which the bytes alone cannot show.
  const auto inode = [&](const char* name) {
    struct stat info = {};
    ::stat((folder_ / "out" / name).c_str(), &info);
    return info.st_ino;
  };
  // Both numbers have to be taken before the replacing run, as the old ones cannot be found
  // afterwards.
  const ino_t reels = inode("reels_1.nw");
  const ino_t polkas = inode("polkas_2.nw");
  // One note changes, FAA to FAB, and polkas.ABC is left as it is, so the run has one file to
  // replace and one to leave.
  WriteFile("more/reels.abc", "X:1\nT:Silver Spear\nK:D\nFAB|\n");
  EXPECT_EQ(Run({"--replace", "more", "out"}), 0);
  EXPECT_EQ(Console(),
            "more/polkas.ABC: 1 tune: 1 converted, 0 failed, 0 skipped. 0 files replaced, 1 left as they were (the"
            " same bytes).\n"
            "more/reels.abc: 1 tune: 1 converted, 0 failed, 0 skipped. 1 file replaced, 0 left as they were (the"
            " same bytes).\n"
            "2 ABC files: 2 tunes: 2 converted, 0 failed, 0 skipped. 1 file replaced, 1 left as they were (the same"
            " bytes).\n");
  EXPECT_EQ(ReadFile("out/reels_1.nw"), AsString(RunInMemory(ReadFile("more/reels.abc"), "1").output));
  EXPECT_NE(inode("reels_1.nw"), reels);    // a new file took the old one's place
  EXPECT_EQ(inode("polkas_2.nw"), polkas);  // left alone
  EXPECT_EQ(Entries().count("out/reels_1.nw"), 1u);
  // The two jigs files remain although this run did not name jigs.abc: replacing does not clear
  // the folder.
  EXPECT_EQ(Written("out").size(), 4u);  // no hidden file left behind
}

// Names that give no conversion: the usage (exit 2), files whose tunes would
// share names, an ABC file that cannot be read beside others that convert.
TEST_F(CollectionProgram, SeveralFilesThatCannotAllBeConverted) {
  fs::create_directories(folder_ / "a");
  fs::create_directories(folder_ / "b");
  WriteFile("a/tunes.abc", "X:1\nK:C\nC|\n");
  WriteFile("b/tunes.abc", "X:1\nK:C\nC|\n");
  EXPECT_EQ(Run({"--force", "a/tunes.abc", "out"}), 2);
  EXPECT_NE(ReadFile("errors").find("usage: stavix-all [--replace] FILE.abc... OUTDIR"), std::string::npos);
  // --help and --version answer on standard output, status 0.
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(Console().rfind("usage: stavix-all [--replace] FILE.abc... OUTDIR", 0), 0u);
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(Console(), "stavix-all (STAVIX) 1.3\n");
  // Names that clash are refused before the output folder is made, so nothing is converted, not
  // even the first file.
  EXPECT_EQ(Run({"a/tunes.abc", "b/tunes.abc", "out"}), 1);
  EXPECT_EQ(ReadFile("errors"),
            "stavix-all: the tunes of a/tunes.abc and b/tunes.abc would take each other's names: convert them into"
            " separate folders\n");
  EXPECT_FALSE(fs::exists(folder_ / "out"));
  // A missing file turns the status to 1 but does not undo or prevent the conversion of the file
  // before it.
  EXPECT_EQ(Run({"a/tunes.abc", "missing.abc", "out"}), 1);
  EXPECT_EQ(ReadFile("errors"), "stavix-all: Error opening file (may not exist): missing.abc\n");
  EXPECT_EQ(Written("out").count("tunes_1.nw"), 1u);
}

TEST_F(CollectionProgram, ListsTheTunes) {
  WriteFile("book.abc", "X:1\nT:Kesh\nR:jig\nM:6/8\nK:G\nGAG|\n\nX:1\nT:Again\nK:D\nDED|\n");
  EXPECT_EQ(Run({"--list", "book.abc"}), 0);
  // Missing fields are printed as a bare "M:" or "R:", so the columns stay in step. The rhythm
  // "jig" is listed as "Jig".
  EXPECT_EQ(Console(), "X:1\tKesh\tM:6/8\tK:G\tR:Jig\tline 1\nX:1\tAgain\tM:\tK:D\tR:\tline 8\n2 tunes.\n");
  EXPECT_EQ(Run({"--list", "missing.abc"}), 1);
  EXPECT_EQ(ReadFile("errors"), "stavix-all: Error opening file (may not exist): missing.abc\n");
  EXPECT_EQ(Console(), "0 tunes.\n");

  // stavix-list lists the same; without a name it prints its usage.
  const std::string listed = "X:1\tKesh\tM:6/8\tK:G\tR:Jig\tline 1\nX:1\tAgain\tM:\tK:D\tR:\tline 8\n2 tunes.\n";
  EXPECT_EQ(Wait(Start({"book.abc"}, {}, STAVIX_LIST_BINARY)), 0);
  EXPECT_EQ(Console(), listed);
  EXPECT_EQ(Wait(Start({}, {}, STAVIX_LIST_BINARY)), 2);
  EXPECT_TRUE(ReadFile("errors").starts_with("usage: stavix-list FILE.abc...\n")) << ReadFile("errors");
  // The name is given without an extension, and the message shows that .abc was added before the
  // file was opened.
  EXPECT_EQ(Wait(Start({"missing"}, {}, STAVIX_LIST_BINARY)), 1);
  EXPECT_EQ(ReadFile("errors"), "stavix-list: Error opening file (may not exist): missing.abc\n");
}

// A line of a text block that looks like an X: line is text: the collection
// has the two tunes that stavix converts, with stavix's bytes.
TEST_F(CollectionProgram, ALineOfATextBlockNeverStartsATune) {
  // Holds a block in the body of X:1, one between the tunes and one in the header of X:2, each
  // with a line that begins with X:. Taking any of them for a tune would change the count of 2.
  const std::string abc =
      "X:1\nT:One\nL:1/8\nK:G\nGAG|\n%%begintext\nX: marks the spot\n%%endtext\nBAB|\n\n"
      "%%begintext\nX:1 between the tunes\n%%endtext\n"
      "X:2\nT:Two\n%%begintext\nX:3 in the header\n%%endtext\nK:D\ndef|\n";
  WriteFile("book.abc", abc);
  EXPECT_EQ(Run({"book.abc", "out"}), 0);
  EXPECT_EQ(Console(), "2 tunes: 2 converted, 0 failed, 0 skipped.\n");
  // Kept for the staff count at the end: GAG before the block and BAB after it give two staves,
  // where a tune cut off at the block would give one.
  const MemoryRun first = RunInMemory(abc, "1");
  EXPECT_EQ(Written("out"), (std::map<std::string, std::string>{{"1.nw", AsString(first.output)},
                                                                {"2.nw", AsString(RunInMemory(abc, "2").output)}}));
  // The music after the block is the tune's.
  EXPECT_EQ(testing::ReadSuccessfulRun(first).staves.size(), 2u);
}

// A tune numbered past 65535 is converted under its own number, a repeat of
// it under its own name; one below 0 fails as stavix fails for that number;
// no file of a smaller number gets their music.
TEST_F(CollectionProgram, ALargeNumberIsConvertedUnderItsOwnNumberOnly) {
  // The numbers are chosen to collide if they were cut to 16 bits: 65537 would become 1, and -1
  // would become 65535. X:1 and X:65535 are in the text as well, so such a cut would show as wrong
  // music or a false repeat.
  const std::string abc =
      "X:65537\nT:Far\nK:G\nGAG|\n\nX:1\nT:One\nK:D\ndef|\n\n"
      "X:-1\nT:Below\nK:C\nCDE|\n\nX:65535\nT:Last\nK:F\nFGA|\n\nX:65537\nT:Again\nK:G\nBAB|\n";
  WriteFile("book.abc", abc);
  EXPECT_EQ(Run({"book.abc", "out"}), 1);
  EXPECT_EQ(Console(),
            "X:-1 (line 11) \"Below\" failed: No reference found for song #-1.\n"
            "X:65537 (line 21) \"Again\" saved as 65537-2.nw: X:65537 came first on line 1\n"
            "5 tunes: 4 converted, 1 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is named "
            "X-2.nw.\n");
  EXPECT_EQ(Written("out"),
            (std::map<std::string, std::string>{
                {"1.nw", AsString(RunInMemory(abc, "1").output)},
                {"65535.nw", AsString(RunInMemory(abc, "65535").output)},
                {"65537.nw", AsString(RunInMemory(abc, "65537").output)},
                {"65537-2.nw", AsString(RunInMemory(abc.substr(abc.rfind("X:65537")), "65537").output)}}));
  // X:65537 stands before X:1. Asking for 1 in the whole text must give the same bytes as asking
  // in the text cut at the X:1 line.
  EXPECT_EQ(RunInMemory(abc, "1").output, RunInMemory(abc.substr(abc.find("X:1")), "1").output);
}

TEST_F(CollectionProgram, InputsThatCannotBeReadGetOneLine) {
  fs::create_directory(folder_ / "book.abc");
  // The link can be opened, so this case reaches the error of a failed read and not the one for a
  // missing file.
  fs::create_symlink("/proc/self/mem", folder_ / "mem.abc");  // reading its first page fails
  struct Case {
    const char* input;
    const char* error;
  };
  const Case cases[] = {
      {"missing.abc", "stavix-all: Error opening file (may not exist): missing.abc\n"},
      {"book.abc", "stavix-all: no ABC files in book.abc\n"},  // a folder stands for its *.abc files
      {"mem.abc", "stavix-all: Error reading from .ABC file. (Input/output error)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(Run({c.input, "out"}), 1);
    EXPECT_EQ(ReadWholeFile(folder_ / "errors"), c.error);
    EXPECT_EQ(Console(), "");
  }
}

TEST_F(CollectionProgram, ReportLinesNeverCarryControlCharacters) {
  WriteFile("hostile.abc", "X:1\nT:\x1b]0;owned\x07\x1b[2J\nL:1/3\nK:G\nabc|\n");
  EXPECT_EQ(Run({"hostile.abc", "out"}), 1);
  // The title holds two escapes and one bell, and each is printed as one question mark.
  EXPECT_EQ(Console(),
            "X:1 (line 1) \"?]0;owned??[2J\" failed: Invalid note length: \"1/3\"\n"
            "1 tune: 0 converted, 1 failed, 0 skipped.\n");
}

// Every signal that ends the run, SIGKILL too, leaves only whole files under
// the tunes' names.
TEST_F(CollectionProgram, ASignalLeavesOnlyWholeFiles) {
  // A collection of some thousand tunes: the corpus, renumbered, three times over.
  std::string abc;
  unsigned number = 0;
  for (int round = 0; round < 3; ++round) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(STAVIX_CORPUS_DIR)) {
      if (entry.path().extension() != ".abc") continue;
      std::istringstream lines(ReadWholeFile(entry.path()));
      // Each X: line is replaced whole by the next number, so no number repeats across files or
      // rounds, and `number` ends as the count of tunes. The other lines are copied.
      for (std::string line; std::getline(lines, line);)
        abc += (line.starts_with("X:") ? "X:" + std::to_string(++number) : line) + "\n";
    }
  }
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the program is started.
  std::ofstream(folder_ / "big.abc", std::ios::binary) << abc;
  MemoryFileSystem memory;
  // An undisturbed run in memory supplies the right bytes for each name. All tunes have to
  // convert, because the counts below are worked out from `number`.
  const CollectionRun whole = ConvertInMemory(abc, memory);
  ASSERT_EQ(whole.summary.converted, number);

  struct Case {
    int signal_number;
    const char* name;   // as the run's last line says it
    bool hidden_names;  // on a file system without unnamed files
  };
  const Case cases[] = {{SIGINT, "SIGINT", false},   {SIGTERM, "SIGTERM", false}, {SIGHUP, "SIGHUP", false},
                        {SIGQUIT, "SIGQUIT", false}, {SIGUSR1, "SIGUSR1", false}, {SIGALRM, "SIGALRM", false},
                        {SIGXCPU, "SIGXCPU", false}, {SIGKILL, "", false},        {SIGTERM, "SIGTERM", true},
                        {SIGINT, "SIGINT", true},    {SIGKILL, "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(::strsignal(c.signal_number)) + (c.hidden_names ? ", hidden names" : ""));
    // Each case gets a folder of its own, such as out15 and out15h for SIGTERM, so files from one
    // run cannot cause skips in another.
    const std::string out = "out" + std::to_string(c.signal_number) + (c.hidden_names ? "h" : "");
    std::vector<std::string> environment;
    // The library is loaded ahead of all others, which AddressSanitizer objects to at startup
    // unless its link order check is off. Options already set are kept and this one is added after
    // them.
    if (c.hidden_names) {
      const char* asan_options = std::getenv("ASAN_OPTIONS");
      environment = {
          "LD_PRELOAD=" STAVIX_NO_TMPFILE_SHIM,
          std::string("ASAN_OPTIONS=") + (asan_options != nullptr ? asan_options : "") + ":verify_asan_link_order=0"};
    }
    const pid_t child = Start({"big.abc", out}, environment);
    // Strike once the first file is there, in the middle of the run.
    std::error_code error;
    int status = -1;
    // The folder may not exist yet. With `error` passed in, the iterator is then simply empty
    // instead of throwing, and the answer is false. Names that start with a dot are not tunes'
    // files and do not count.
    const auto named_file_there = [&] {
      for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / out, error)) {
        if (!entry.path().filename().string().starts_with(".")) return true;
      }
      return false;
    };
    // Looks every 200 microseconds. waitpid with WNOHANG does not block and notices a program that
    // ends before a named file has been seen, so the loop does not wait for a file that will not
    // come.
    while (!named_file_there()) {
      if (int raw; ::waitpid(child, &raw, WNOHANG) == child) {
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        break;
      }
      ::usleep(200);
    }
    const bool signalled = status == -1;
    if (signalled) {
      ::kill(child, c.signal_number);
      status = Wait(child);
    }
    std::map<std::string, std::string> written = Written(out);
    if (c.signal_number == SIGKILL && c.hidden_names) {
      // An uncatchable signal leaves a hidden file behind, never one under a tune's name.
      std::erase_if(written, [](const auto& file) { return file.first.starts_with(".stavix-"); });
    }
    // The program may finish by itself between the last look and the signal. That is no error, but
    // then the file of every tune must be there.
    if (status == 0) {
      EXPECT_EQ(written.size(), number) << "finished before the signal";
    } else {
      EXPECT_TRUE(signalled) << "ended before the signal, status " << status;
      // The program catches the other signals and exits with 1. SIGKILL cannot be caught, so Wait
      // reports it as 128 + 9 = 137.
      EXPECT_EQ(status, c.signal_number == SIGKILL ? 128 + SIGKILL : 1);
    }
    for (const auto& [name, bytes] : written) {
      // The run in memory wrote to "out", whatever this case's folder is called, so the name is
      // looked up there.
      const std::string path = "out/" + name;
      ASSERT_TRUE(memory.HasFile(path)) << name;
      EXPECT_EQ(bytes, AsString(memory.FileBytes(path))) << name << " is not whole";
    }
    // The closing line exists only after a signal the program could catch, not after SIGKILL or a
    // run that finished.
    if (status == 0 || c.signal_number == SIGKILL) continue;
    // It says it was interrupted, how many files it wrote, and that a re-run
    // makes the rest; the re-run skips the files written, as it skips any.
    EXPECT_EQ(ReadWholeFile(folder_ / "errors"),
              "stavix-all: interrupted by " + std::string(c.name) + " with " + std::to_string(written.size()) +
                  (written.size() == 1 ? " file" : " files") +
                  " written; a re-run converts the rest (the tunes whose files exist are skipped)\n");
    if (c.signal_number != SIGINT) continue;
    EXPECT_EQ(Wait(Start({"big.abc", out}, environment)), 1);
    // The files written before the signal are skipped and the rest converted: with 40 of 1000
    // written, the line reads 960 converted and 40 skipped. Skipped tunes are also why the status
    // is 1. Only the last line is compared, as a line for each skipped tune comes before it.
    EXPECT_EQ(LastLineOf(Console()), std::to_string(number) + " tunes: " + std::to_string(number - written.size()) +
                                         " converted, 0 failed, " + std::to_string(written.size()) + " skipped.");
    EXPECT_EQ(Written(out).size(), number);
  }
}

#endif  // _WIN32

}  // namespace
}  // namespace stavix
