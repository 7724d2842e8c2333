// nw2svg: draws the page of an NW file as an SVG picture.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "core/page_geometry.h"
#include "driver/command_line.h"
#include "driver/nw_file_input.h"
#include "inspect/nw_svg.h"
#include "nwfile/nw_reader.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/signal_guard.h"
#include "system/whole_files.h"

namespace {

// One line on standard error; the names in it show control characters as '?'.
void Fail(const std::string& text) { stavix::WriteStandardError(stavix::ConsoleSafe("nw2svg: " + text) + "\n"); }

constexpr const char* kUsage =
    "usage: nw2svg FILE.nw OUT.svg   draw the page of an NW file (- for standard input) as SVG (OUT.svg must not "
    "exist)\n";

// Reads, draws in memory, then writes, each step starting only if the one before succeeded. A page
// that cannot be drawn therefore creates no output file. The result is 0 or 1; a bad command line
// gets 2 from main.
int Draw(stavix::FileSystem& files, const std::string& input, const std::string& output) {
  std::string failure;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFileNamed(files, input, failure);
  if (!file) {
    Fail(failure);
    return 1;
  }
  std::string picture;
  try {
    picture = stavix::RenderSvg(*file);
  } catch (const stavix::FatalError& refused) {
    // The refusal is printed with the input's name put in front here, while the failures of
    // reading and writing are printed as those calls worded them.
    Fail(input + ": " + refused.message);
    return 1;
  }
  // Installed only after the drawing is done, so the guard is in force for the write alone; the
  // release below runs on success and failure alike.
  stavix::InstallSignalGuard("nw2svg");  // an interrupt leaves no unfinished picture
  const bool written = stavix::WriteNewFile(files, output, picture, failure);
  stavix::ReleaseSignalGuard();
  if (!written) {
    Fail(failure);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  const stavix::CommandLine command_line = stavix::ReadCommandLine(arguments);
  // Only kRun goes on past the switch. Help and version end with their text on standard output, an
  // unknown option with the usage on standard error and 2.
  switch (command_line.request) {
    case stavix::CommandLine::Request::kRun:
      break;
    case stavix::CommandLine::Request::kHelp:
      stavix::WriteStandardOutput(kUsage);
      return stavix::ProgramStatus("nw2svg", 0);
    case stavix::CommandLine::Request::kVersion:
      stavix::WriteStandardOutput(stavix::VersionLine("nw2svg"));
      return stavix::ProgramStatus("nw2svg", 0);
    case stavix::CommandLine::Request::kUnknownOption:
      stavix::WriteStandardError(kUsage);
      return 2;
  }
  // Both names are required: one operand alone gives the usage text and 2, not a picture on
  // standard output.
  if (command_line.operands.size() != 2) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  stavix::NativeFileSystem files;
  // The value that stands if Draw is cut short by running out of memory.
  int status = 1;
  try {
    status = Draw(files, command_line.operands[0], command_line.operands[1]);
  } catch (const std::bad_alloc&) {
    Fail("Out of memory.");
  }
  return stavix::ProgramStatus("nw2svg", status);
}
