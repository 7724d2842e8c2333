// stavix-all: converts every tune of an ABC file, tune X into OUTDIR/X.nw.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "driver/collection.h"
#include "driver/collection_report.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/signal_guard.h"
#include "system/stdout_console.h"

namespace {

constexpr const char* kUsage =
    "usage: stavix-all FILE.abc OUTDIR\n"
    "Converts every tune of FILE.abc: tune X into OUTDIR/X.nw, as `stavix FILE.abc OUTDIR/X.nw X` would;\n"
    "a later tune with the same number into OUTDIR/X-2.nw, X-3.nw and so on.\n";

// One line on standard error; the names in it show control characters as '?'.
void PrintError(const std::string& text) {
  stavix::WriteStandardError(stavix::ConsoleSafe("stavix-all: " + text) + "\n");
}

// The progress bar on standard error, drawn only when it is a terminal.
struct Progress {
  bool shown = false;
  std::size_t total = 0;
  std::size_t done = 0;
  std::size_t drawn = 0;  // done when last drawn; 0 with nothing on the line
};

void ClearBar(Progress& progress) {
  if (progress.shown && progress.drawn != 0) stavix::WriteStandardError("\r\033[K");
  progress.drawn = 0;
}

void Advance(Progress& progress) {
  ++progress.done;
  const std::size_t step = progress.total / 200 + 1;
  if (!progress.shown ||
      (progress.drawn != 0 && progress.done - progress.drawn < step && progress.done != progress.total))
    return;
  std::string line = "\r";
  line += stavix::ProgressBar(progress.done, progress.total);
  stavix::WriteStandardError(line);
  progress.drawn = progress.done;
}

int ConvertAll(const std::vector<std::string>& arguments) {
  const std::string input_name = stavix::WithDefaultExtension(arguments[0], ".abc");
  const std::string& folder = arguments[1];
  stavix::NativeFileSystem files;
  stavix::StdoutConsole console;
  Progress progress;
  stavix::FileFault fault;
  std::unique_ptr<stavix::ByteSource> input;
  try {
    input = stavix::OpenInput(files, input_name, fault);
    if (std::string error; !stavix::MakeFolder(folder, error)) {
      PrintError("cannot create folder " + folder + ": " + error);
      return 1;
    }
    progress.shown = stavix::StandardErrorIsTerminal();
    if (progress.shown) progress.total = stavix::CountTunes(*input);
    stavix::CollectionEvents events;
    events.tune_done = [&](const stavix::CollectionTune& tune) {
      if (tune.outcome != stavix::TuneOutcome::kConverted || tune.ordinal > 1) {
        ClearBar(progress);
        stavix::PrintLine(console, stavix::DescribeTune(tune));
      }
      Advance(progress);
    };
    events.file_complete = stavix::ReleaseSignalGuard;
    // From the first tune on, an interrupt says how far the run came.
    stavix::ReportFilesWhenInterrupted();
    const stavix::CollectionSummary summary = stavix::ConvertCollection(*input, folder, files, events);
    ClearBar(progress);
    stavix::PrintLine(console, stavix::DescribeSummary(summary));
    return summary.failed == 0 && summary.skipped == 0 && summary.converted > 0 ? 0 : 1;
  } catch (const stavix::FatalError& error) {
    ClearBar(progress);
    // A read fault says why, in the system's words.
    PrintError(stavix::WithReadFault(error, input ? input->Fault() : fault.reason).message);
    return 1;
  } catch (const std::bad_alloc&) {
    ClearBar(progress);
    PrintError("Out of memory.");
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  if (arguments.size() != 2) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  stavix::InstallSignalGuard("stavix-all");
  return stavix::ProgramStatus("stavix-all", ConvertAll(arguments));
}
