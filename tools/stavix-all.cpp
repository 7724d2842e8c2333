// stavix-all: converts every tune of ABC files, tune X into OUTDIR/X.nw.
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "driver/collection.h"
#include "driver/collection_command.h"
#include "driver/collection_report.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "driver/explorer_start.h"
#include "driver/tune_list.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/signal_guard.h"
#include "system/stdout_console.h"

namespace {

constexpr const char* kUsage =
    "usage: stavix-all [--replace] FILE.abc... OUTDIR\n"
    "       stavix-all --list FILE.abc...\n"
    "       stavix-all --help | --version\n"
    "Converts every tune of FILE.abc: tune X into OUTDIR/X.nw, as `stavix FILE.abc OUTDIR/X.nw X` would;\n"
    "a later tune with the same number into OUTDIR/X-2.nw, X-3.nw and so on. A folder stands for its *.abc\n"
    "files; with several ABC files each file's name comes first: jigs.abc's tune 1 into OUTDIR/jigs_1.nw.\n"
    "--replace  a file already there is replaced when its bytes change, else left as it is\n"
    "--list     lists the tunes (X:, title, M:, K:, R:, line) instead, as stavix-list does\n";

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

// Converts the tunes of one ABC file; false when it cannot be read. The
// report lines start with the file's name when there are several.
enum class FileRun { kConverted, kNotRead, kStopped };

// The output folder is made once the first ABC file opens: a run that reads none makes none.
FileRun ConvertFile(const stavix::AbcInput& abc, const stavix::CollectionCommand& command, bool several,
                    stavix::FileSystem& files, stavix::Console& console, Progress& progress,
                    stavix::CollectionSummary& total, bool& folder_made) {
  const std::string input_name = stavix::WithDefaultExtension(abc.path, ".abc");
  const std::string before = several ? stavix::ConsoleSafe(input_name) + ": " : std::string();
  stavix::FileFault fault;
  std::unique_ptr<stavix::ByteSource> input;
  try {
    input = stavix::OpenInput(files, input_name, fault);
    if (std::string error; !folder_made && !stavix::MakeFolder(command.folder, error)) {
      PrintError("cannot create folder " + command.folder + ": " + error);
      return FileRun::kStopped;
    }
    folder_made = true;
    stavix::CollectionEvents events;
    events.tune_done = [&](const stavix::CollectionTune& tune) {
      if (tune.outcome != stavix::TuneOutcome::kConverted || tune.ordinal > 1) {
        ClearBar(progress);
        stavix::PrintLine(console, before + stavix::DescribeTune(tune));
      }
      Advance(progress);
    };
    events.file_complete = stavix::ReleaseSignalGuard;
    stavix::CollectionOutput output;
    output.folder = command.folder;
    output.prefix = abc.prefix;
    output.replace = command.replace;
    const stavix::CollectionSummary summary = stavix::ConvertCollection(*input, output, files, events);
    ClearBar(progress);
    stavix::PrintLine(console, before + stavix::DescribeSummary(summary));
    total.converted += summary.converted;
    total.failed += summary.failed;
    total.skipped += summary.skipped;
    total.repeated += summary.repeated;
    total.replaced += summary.replaced;
    total.unchanged += summary.unchanged;
    return FileRun::kConverted;
  } catch (const stavix::FatalError& error) {
    ClearBar(progress);
    // A read fault says why, in the system's words.
    PrintError(stavix::WithReadFault(error, input ? input->Fault() : fault.reason).message);
    return FileRun::kNotRead;
  }
}

int ConvertAll(const stavix::CollectionCommand& command) {
  stavix::NativeFileSystem files;
  stavix::StdoutConsole console;
  Progress progress;
  try {
    const std::vector<stavix::AbcInput> inputs = stavix::FindAbcInputs(command.inputs);
    if (inputs.empty()) {
      PrintError("no ABC files in " + command.inputs.front());
      return 1;
    }
    progress.shown = stavix::StandardErrorIsTerminal();
    if (progress.shown) {
      for (const stavix::AbcInput& abc : inputs) {
        stavix::FileFault fault;
        try {
          progress.total +=
              stavix::CountTunes(*stavix::OpenInput(files, stavix::WithDefaultExtension(abc.path, ".abc"), fault));
        } catch (const stavix::FatalError&) {
          // said when its tunes are converted
        }
      }
    }
    // From the first tune on, an interrupt says how far the run came.
    stavix::ReportFilesWhenInterrupted();
    stavix::CollectionSummary total;
    bool all_read = true;
    bool folder_made = false;
    for (const stavix::AbcInput& abc : inputs) {
      const FileRun run = ConvertFile(abc, command, inputs.size() > 1, files, console, progress, total, folder_made);
      if (run == FileRun::kStopped) return 1;
      all_read = all_read && run == FileRun::kConverted;
    }
    if (inputs.size() > 1) {
      stavix::PrintLine(console, std::to_string(inputs.size()) + " ABC files: " + stavix::DescribeSummary(total));
    }
    return all_read && total.failed == 0 && total.skipped == 0 && total.converted > 0 ? 0 : 1;
  } catch (const stavix::FatalError& error) {
    ClearBar(progress);
    PrintError(error.message);
    return 1;
  } catch (const std::bad_alloc&) {
    ClearBar(progress);
    PrintError("Out of memory.");
    return 1;
  }
}

// The run for the command line; 2 for one that is none.
int RunCommand(const std::vector<std::string>& arguments, bool from_explorer) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    stavix::WriteStandardOutput(arguments[0] == "--help" ? std::string(kUsage) : stavix::VersionLine("stavix-all"));
    return 0;
  }
  std::optional<stavix::CollectionCommand> command = stavix::ReadCollectionCommand(arguments);
  if (from_explorer && arguments.size() == 1 && !arguments[0].starts_with("--")) {
    // An ABC file dropped on the program: every tune into a folder beside it.
    command = stavix::CollectionCommand{false, false, arguments, stavix::FolderBeside(arguments[0])};
    stavix::WriteStandardOutput("Converting every tune of " + stavix::ConsoleSafe(arguments[0]) + " into \"" +
                                stavix::ConsoleSafe(command->folder) + "\"\n");
  }
  if (!command) {
    stavix::WriteStandardError(kUsage);
    if (from_explorer) stavix::WriteStandardError(stavix::StavixAllStartHint());
    return 2;
  }
  if (command->list) {
    stavix::NativeFileSystem files;
    stavix::StdoutConsole console;
    return stavix::RunTuneList(command->inputs, files, console, PrintError);
  }
  stavix::InstallSignalGuard("stavix-all");
  return ConvertAll(*command);
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const bool from_explorer = stavix::HasConsoleOfItsOwn();  // its window closes as it ends
  const int status = RunCommand(stavix::ProgramArguments(argc, argv), from_explorer);
  if (from_explorer) stavix::WaitForKeyBeforeClosing();
  return stavix::ProgramStatus("stavix-all", status);
}
