// stavix: converts one tune of an ABC file into an NW file.
#include "driver/driver.h"
#include "driver/explorer_start.h"
#include "system/program_shell.h"
#include "system/signal_guard.h"
#include "system/stdout_console.h"

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  stavix::InstallSignalGuard("stavix");
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  stavix::NativeFileSystem files;
  stavix::StdoutConsole console;
  const int status = stavix::RunStavix(arguments, files, console).status;
  stavix::ReleaseSignalGuard();
  if (stavix::HasConsoleOfItsOwn()) {  // started from Explorer: the window closes as it ends
    if (arguments.size() != 3) stavix::ExplainStavixStart(arguments, files, console);
    stavix::WaitForKeyBeforeClosing();
  }
  return stavix::ProgramStatus("stavix", status);
}
