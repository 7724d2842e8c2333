// stavix: converts one tune of an ABC file into an NW file.
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/posix_file_system.h"
#include "driver/signal_guard.h"
#include "driver/standard_streams.h"
#include "driver/stdout_console.h"

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  stavix::InstallSignalGuard();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  stavix::PosixFileSystem files;
  stavix::StdoutConsole console;
  const int status = stavix::RunStavix(arguments, files, console).status;
  stavix::ReleaseSignalGuard();
  return status;
}
