// stavix-all: converts every tune of an ABC file, tune X into OUTDIR/X.nw.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/fatal_error.h"
#include "driver/collection.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "driver/posix_file_system.h"
#include "driver/signal_guard.h"
#include "driver/stdout_console.h"
#include "driver/standard_streams.h"

namespace {

constexpr const char* kUsage =
    "usage: stavix-all FILE.abc OUTDIR\n"
    "Converts every tune of FILE.abc: tune X into OUTDIR/X.nw, as `stavix FILE.abc OUTDIR/X.nw X` would.\n";

constexpr const char* kReadError = "Error reading from .ABC file.";

void PrintError(const std::string& text) { std::fprintf(stderr, "stavix-all: %s\n", text.c_str()); }

// Creates the folder when it is missing (its parent must exist).
bool MakeFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  const int error = errno;
  struct stat info;
  if (error == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  PrintError("cannot create folder " + folder + ": " + (error == EEXIST ? "not a folder" : std::strerror(error)));
  return false;
}

// The progress bar on standard error, drawn only when it is a terminal.
struct Progress {
  bool shown = false;
  std::size_t total = 0;
  std::size_t done = 0;
  std::size_t drawn = 0;  // done when last drawn; 0 with nothing on the line
};

void ClearBar(Progress& progress) {
  if (progress.shown && progress.drawn != 0) std::fputs("\r\033[K", stderr);
  progress.drawn = 0;
}

void Advance(Progress& progress) {
  ++progress.done;
  const std::size_t step = progress.total / 200 + 1;
  if (!progress.shown || (progress.drawn != 0 && progress.done - progress.drawn < step && progress.done != progress.total))
    return;
  std::fprintf(stderr, "\r%s", stavix::ProgressBar(progress.done, progress.total).c_str());
  progress.drawn = progress.done;
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  stavix::InstallSignalGuard();
  const std::string input_name = stavix::WithDefaultExtension(argv[1], ".abc");
  const std::string folder = argv[2];
  stavix::PosixFileSystem files;
  stavix::StdoutConsole console;
  Progress progress;
  stavix::FileFault fault;
  std::unique_ptr<stavix::ByteSource> input;
  try {
    input = stavix::OpenInput(files, input_name, fault);
    if (!MakeFolder(folder)) return 1;
    progress.shown = ::isatty(STDERR_FILENO) == 1;
    if (progress.shown) progress.total = stavix::CountTunes(*input);
    stavix::CollectionEvents events;
    events.tune_done = [&](const stavix::CollectionTune& tune) {
      if (tune.outcome != stavix::TuneOutcome::kConverted) {
        ClearBar(progress);
        stavix::PrintLine(console, stavix::DescribeTune(tune));
      }
      Advance(progress);
    };
    const stavix::CollectionSummary summary = stavix::ConvertCollection(*input, folder, files, events);
    ClearBar(progress);
    stavix::PrintLine(console, stavix::DescribeSummary(summary));
    return summary.failed == 0 && summary.skipped == 0 && summary.converted > 0 ? 0 : 1;
  } catch (const stavix::FatalError& error) {
    ClearBar(progress);
    // A read fault says why, in the system's words.
    std::string message = error.message;
    const std::string reason = input ? input->Fault() : fault.reason;
    if (message == kReadError && !reason.empty()) message += " (" + reason + ")";
    PrintError(message);
    return 1;
  } catch (const std::bad_alloc&) {
    ClearBar(progress);
    PrintError("Out of memory.");
    return 1;
  }
}
