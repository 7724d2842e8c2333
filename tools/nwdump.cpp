// nwdump: prints an NW file in readable form, as JSON, as the notes it plays,
// or checks its structure.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/page_geometry.h"
#include "driver/command_line.h"
#include "driver/nw_file_input.h"
#include "inspect/nw_dump.h"
#include "inspect/nw_notes.h"
#include "nwfile/nw_reader.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/whole_files.h"

namespace {

// One line on standard error; the names in it show control characters as '?'.
void Fail(const std::string& text) { stavix::WriteStandardError(stavix::ConsoleSafe("nwdump: " + text) + "\n"); }

constexpr const char* kUsage =
    "usage: nwdump FILE.nw           print every record in readable form\n"
    "       nwdump --json FILE.nw    print the same as JSON\n"
    "       nwdump --notes FILE.nw   print what a musician plays from the page, staff by staff\n"
    "       nwdump --check FILE.nw   check the structure; one line per problem\n"
    "       nwdump --help | --version\n"
    "FILE.nw may be - for standard input.\n";

// The mode is "--check", "--notes", "--json" or empty for the plain dump. Results go to standard
// output and failures to standard error. That tells the two meanings of status 1 apart: a check
// that found problems, or a file that could not be read.
int Dump(stavix::FileSystem& files, const std::string& mode, const std::string& path) {
  std::string failure;
  const std::optional<std::vector<std::uint8_t>> read = stavix::ReadNwFileBytes(files, path, failure);
  if (!read) {
    Fail(failure);
    return 1;
  }
  const std::vector<std::uint8_t>& bytes = *read;
  if (mode == "--check") {
    // The check works on the raw bytes and comes before ReadNwFile, so a file the reader would
    // refuse still gets its full list of problems.
    const std::vector<std::string> problems = stavix::CheckNwFile(bytes);
    std::string report;
    // The path is made safe once, because this report does not pass through Fail. Two problems
    // give two lines, each starting with the path, and status 1.
    const std::string shown = stavix::ConsoleSafe(path);
    for (const std::string& problem : problems) report += shown + ": " + problem + "\n";
    if (problems.empty()) report += shown + ": sound NW file\n";
    stavix::WriteStandardOutput(report);
    return problems.empty() ? 0 : 1;
  }
  std::string error;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFile(bytes, error);
  if (!file) {
    Fail(path + ": " + error);
    return 1;
  }
  if (mode == "--notes") {
    stavix::WriteStandardOutput(stavix::FormatPlayedNotes(stavix::ReadPlayedNotes(*file)));
  } else {
    // Anything but "--json" ends here as the plain dump, which is how the empty mode is served.
    stavix::WriteStandardOutput(mode == "--json" ? stavix::DumpNwFileJson(*file) : stavix::DumpNwFile(*file));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  // The options handed to ReadCommandLine as known. A new mode needs an entry here and a branch in
  // Dump, or it would fall through to the plain dump.
  constexpr std::string_view kModes[] = {"--json", "--check", "--notes"};
  const stavix::CommandLine command_line = stavix::ReadCommandLine(arguments, kModes);
  switch (command_line.request) {
    case stavix::CommandLine::Request::kRun:
      break;
    case stavix::CommandLine::Request::kHelp:
      stavix::WriteStandardOutput(kUsage);
      return stavix::ProgramStatus("nwdump", 0);
    case stavix::CommandLine::Request::kVersion:
      stavix::WriteStandardOutput(stavix::VersionLine("nwdump"));
      return stavix::ProgramStatus("nwdump", 0);
    case stavix::CommandLine::Request::kUnknownOption:
      stavix::WriteStandardError(kUsage);
      return 2;
  }
  // At most one mode is taken: "--json --notes a.nw" has two options and gives the usage text and
  // 2.
  if (command_line.operands.size() != 1 || command_line.options.size() > 1) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  // The first option is read only when there is one; an empty string stands for no option.
  const std::string mode = command_line.options.empty() ? std::string() : command_line.options[0];
  stavix::NativeFileSystem files;
  const std::string& path = command_line.operands[0];
  // Remains 1 if Dump ends by running out of memory.
  int status = 1;
  try {
    status = Dump(files, mode, path);
  } catch (const std::bad_alloc&) {
    Fail("Out of memory.");
  }
  return stavix::ProgramStatus("nwdump", status);
}
