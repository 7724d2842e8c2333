/*
 * Checks how NW data is put into words: first note names and the text and JSON dumps, called
 * directly, then the nwdump program run as a separate process. Tunes written as ABC go through the
 * converter, and its result is either dumped in memory or written to the test's folder for the
 * program to read back. The program tests compare the exit status and the printed text, with
 * errors and normal output gathered in one string. They are built only where popen and the wait
 * macros exist, so not on Windows.
 */
#include "inspect/nw_dump.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/conversion.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

// Positions count steps from the middle line, up being positive, and the clef type decides which
// pitch that line is. Octave marks change between B and C: on a treble staff 7 is "b" and 8 is
// already "c'", while -6 is "C" and -7 is "B,".
TEST(NwDump, NoteNamesFollowTheClef) {
  struct Case {
    int position;
    std::uint8_t clef_type;
    const char* name;
  };
  const Case cases[] = {
      {0, 0, "B"},
      {1, 0, "c"},
      {-6, 0, "C"},
      {7, 0, "b"},
      {8, 0, "c'"},
      {15, 0, "c''"},
      {-7, 0, "B,"},
      {-13, 0, "C,"},
      {-14, 0, "B,,"},
      // The middle line of a bass, alto and tenor staff.
      {0, 1, "D,"},
      {-1, 1, "C,"},
      {-2, 1, "B,,"},
      {12, 1, "B"},
      {0, 2, "C"},
      {6, 2, "B"},
      {0, 3, "A,"},
      {8, 3, "B"},
  };
  for (const Case& c : cases) {
    // The clef type is a byte, which a stream would print as a character, so it is turned into an
    // int for the message.
    EXPECT_EQ(NoteName(c.position, c.clef_type), c.name) << c.position << " clef " << int(c.clef_type);
  }
}

TEST(NwDump, DescribesEveryRecordOfATune) {
  // The tune is packed so that one staff yields many kinds of record. For example f>e makes the f
  // a dotted eighth, and f stands four steps above the middle line, hence "dots 1, staff position
  // 4".
  const NwFile file = testing::ConvertToFile("T:Dump\nM:6/8\nL:1/8\nK:D", "|:\"D\"~f>e ^d-d2 z|]");
  const std::string dump = DumpNwFile(file);
  // Each piece is searched for by itself, so neither the order nor the number of records is
  // checked here.
  for (const char* expected :
       {"NW file: 1 staff\n", "staff 1: baseline 75", "clef treble", "key 2 sharps", "number 6, part upper",
        "number 8, part lower", "style repeat open", "style annotation, characters 1, text \"D\"", "symbol roll",
        "value eighth, dots 1, staff position 4, note name \"f\"", "accidental sharp", "curve point", "rest",
        "style final", "style title, characters 4, text \"Dump\""}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
  }
  const std::string json = DumpNwFileJson(file);
  EXPECT_NE(json.find("\"staff_count\": 1"), std::string::npos);
  EXPECT_NE(json.find("\"kind\": \"bar line\", \"x\":"), std::string::npos);
  EXPECT_NE(json.find("\"note_name\": \"f\""), std::string::npos);
}

#ifndef _WIN32
// The Linux program itself; the Windows programs run under Wine in tests/windows/wine_test.
class NwDumpProgram : public testing::TempFolderTest {
 protected:
  // Runs nwdump in the folder: its exit status and what it printed.
  std::pair<int, std::string> Run(const std::string& arguments) const {
    // The shell enters the folder first so that messages show the bare file names the cases
    // expect. The arguments stay unquoted on purpose: a case such as "- < tune.nw" needs the shell
    // to do the redirection.
    const std::string command =
        "cd '" + folder_.string() + "' && '" + STAVIX_NWDUMP_BINARY + "' " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // The pipe is read until fread returns 0 and only then closed, since pclose waits for the
    // program, which could itself be waiting for room in a full pipe.
    char block[4096];
    while (std::size_t n = std::fread(block, 1, sizeof block, pipe)) output.append(block, n);
    const int status = ::pclose(pipe);
    // A program ended by a signal gives -1, which no case expects, so a crash cannot pass for a
    // refusal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }
};

TEST_F(NwDumpProgram, ChecksPrintsAndRefuses) {
  const MemoryRun run = testing::Convert(testing::Tune("T:Dump\nK:G", "GAB|"));
  const std::string nw(run.output.begin(), run.output.end());
  WriteFile("tune.nw", nw);
  // Five bytes less at the end leave the start intact, so the file is still known as NW but found
  // truncated.
  WriteFile("short.nw", nw.substr(0, nw.size() - 5));
  WriteFile("foreign.nw", "X:1\nT:not an NW file at all\n");
  // A folder can be opened but not read, which is why its message differs from that of a missing
  // file.
  std::filesystem::create_directory(folder_ / "folder.nw");
  struct Case {
    const char* arguments;
    int status;
    const char* output_starts;
  };
  // Status 0 means done, 1 a file that could not be read or is not sound, 2 a wrong command line.
  // After "--" an argument that looks like an option is taken as a file name.
  const Case cases[] = {
      {"--check tune.nw", 0, "tune.nw: sound NW file"},
      {"--check short.nw", 1, "short.nw: truncated NW file"},
      {"--check foreign.nw", 1, "foreign.nw: not an NW file"},
      {"tune.nw", 0, "NW file: 1 staff\n"},
      {"--json tune.nw", 0, "{\n  \"staff_count\": 1,"},
      {"short.nw", 1, "nwdump: short.nw: truncated NW file"},
      {"--notes tune.nw", 0, "staff 1: treble clef, key 1 sharp\n  bar 1: G4 1/8, A4 1/8, B4 1/8 |\n"},
      {"--notes short.nw", 1, "nwdump: short.nw: truncated NW file"},
      {"missing.nw", 1, "nwdump: cannot open missing.nw: No such file or directory\n"},
      {"folder.nw", 1, "nwdump: cannot read folder.nw: Is a directory\n"},
      {"--check folder.nw", 1, "nwdump: cannot read folder.nw: Is a directory\n"},
      {"", 2, "usage: nwdump"},
      {"--frobnicate tune.nw", 2, "usage: nwdump"},
      {"tune.nw -x", 2, "usage: nwdump"},  // an option, never a file's name
      {"--json --notes tune.nw", 2, "usage: nwdump"},
      {"--help", 0, "usage: nwdump FILE.nw"},
      {"--version", 0, "nwdump (STAVIX) 1.3\n"},
      {"- < tune.nw", 0, "NW file: 1 staff\n"},
      {"--check - < short.nw", 1, "-: truncated NW file"},
      {"-- --frobnicate", 1, "nwdump: cannot open --frobnicate: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto [status, output] = Run(c.arguments);
    EXPECT_EQ(status, c.status) << output;
    EXPECT_TRUE(output.starts_with(c.output_starts)) << output;
  }
}

// A tune whose texts hold letters of the page's code page and letters beyond
// it, converted and read back by the program: the page's letters as written,
// the others as their base letter, in UTF-8 on the terminal.
TEST_F(NwDumpProgram, ShowsTheLettersOfTheTune) {
  // The title comes to 14 letters on the page and a text record here holds 12, so it is expected
  // as two records, of 12 and 2. The counts are of page letters, not of UTF-8 bytes: "lü" has 2.
  const MemoryRun run =
      testing::Convert(testing::Tune("T:Stra\\sse © lǜ mǎ\nC:Lǚ X&uacute;n\nL:1/4\nK:C", "CDEF|\nw:ß © lǜ mǎ"));
  ASSERT_FALSE(run.output.empty());
  WriteFile("tune.nw", std::string(run.output.begin(), run.output.end()));
  const auto [status, dump] = Run("tune.nw");
  EXPECT_EQ(status, 0) << dump;
  for (const char* expected :
       {"style title, characters 12, text \"Straße © lü \"", "style title, characters 2, text \"ma\"",
        "style composer, characters 6, text \"Lü Xún\"", "style annotation, characters 1, text \"ß\"",
        "style annotation, characters 1, text \"©\"", "style annotation, characters 2, text \"lü\""}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
  }
  // The same file read as notes must show each syllable beside the note it is sung to, again in
  // UTF-8.
  const auto [notes_status, notes] = Run("--notes tune.nw");
  EXPECT_EQ(notes_status, 0) << notes;
  EXPECT_NE(notes.find("C4 1/4 \"ß\", D4 1/4 \"©\", E4 1/4 \"lü\", F4 1/4 \"ma\" |"), std::string::npos) << notes;
}

#endif  // _WIN32

}  // namespace
}  // namespace stavix
