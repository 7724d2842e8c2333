/*
 * Runs the whole program on one ABC text with files and console held in memory, and gathers its
 * status, texts and output into a MemoryRun.
 */
#include "driver/memory_run.h"

#include "driver/driver.h"
#include "system/console.h"
#include "system/memory_file_system.h"

namespace stavix {

MemoryRun RunInMemory(std::string_view abc, std::string_view reference) {
  MemoryFileSystem files;
  files.AddFile("tune.abc", abc);
  StringConsole console;
  const std::string arguments[] = {"tune.abc", "tune.nw", std::string(reference)};
  MemoryRun run;
  const StavixOutcome outcome = RunStavix(arguments, files, console);
  run.status = outcome.status;
  if (outcome.failure) run.failure = outcome.failure->message;
  run.console = console.text();
  run.errors = console.error_text();
  // Tells an empty output file from none at all, since FileBytes gives no bytes for either.
  run.output_left = files.HasFile("tune.nw");
  run.output = files.FileBytes("tune.nw");
  return run;
}

}  // namespace stavix
