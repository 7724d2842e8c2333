// stavix-list: the tunes of ABC files, one line each, and their count.
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/tune_list.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/stdout_console.h"

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  constexpr const char* kUsage =
      "usage: stavix-list FILE.abc...\n"
      "       stavix-list --help | --version\n"
      "Lists the tunes of each ABC file (a folder: its *.abc files): X:, title, M:, K:, R: and line, then the "
      "count.\n";
  // Help and version are honoured only as the sole argument; "--help a.abc" goes on to the next
  // test and gets the usage text with 2.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    stavix::WriteStandardOutput(arguments[0] == "--help" ? std::string(kUsage) : stavix::VersionLine("stavix-list"));
    return stavix::ProgramStatus("stavix-list", 0);
  }
  // Only the first argument is tested. "--all a.abc" is refused, while "-- a.abc" passes and
  // RunTuneList receives the "--" along with the names.
  if (arguments.empty() || (arguments[0].starts_with("--") && arguments[0] != "--")) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  stavix::NativeFileSystem files;
  stavix::StdoutConsole console;
  // RunTuneList hands its errors to this function, which adds the program's name and keeps them
  // off standard output, apart from the list.
  const int status = stavix::RunTuneList(arguments, files, console, [](const std::string& error) {
    stavix::WriteStandardError(stavix::ConsoleSafe("stavix-list: " + error) + "\n");
  });
  return stavix::ProgramStatus("stavix-list", status);
}
