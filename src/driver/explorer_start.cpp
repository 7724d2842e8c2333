/*
 * Supplies what the programs say when started from Explorer, and the folder name for a dropped
 * file. ExplainStavixStart prints to the console and lists tunes only for exactly one argument;
 * the other two just build strings.
 */
#include "driver/explorer_start.h"

#include <vector>

#include "driver/tune_list.h"

namespace stavix {

void ExplainStavixStart(std::span<const std::string> arguments, FileSystem& files, Console& console) {
  if (arguments.size() == 1) {
    PrintLine(console);
    PrintLine(console, "The tunes of " + ConsoleSafe(arguments[0]) + ":");
    RunTuneList({arguments[0]}, files, console, [&](const std::string& error) { PrintLine(console, error); });
  }
  PrintLine(console);
  PrintLine(console, "To convert one tune, run stavix from cmd or PowerShell with the ABC file, the NW file to make");
  PrintLine(console, "and the tune's X: number. To convert every tune, drop the ABC file on stavix-all.exe.");
}

std::string FolderBeside(const std::string& abc_path) {
  // The colon counts as a separator too, so in "C:jigs.abc" the file's name starts at "jigs".
  const std::size_t slash = abc_path.find_last_of("/\\:");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t end = abc_path.rfind('.');
  // A dot counts only after the name's first character: "my.tunes/jigs" and ".abc" both keep their
  // whole text.
  if (end == std::string::npos || end <= start) end = abc_path.size();
  return abc_path.substr(0, end) + " NW files";
}

std::string StavixAllStartHint() {
  return "Drop an ABC file on stavix-all.exe to convert every tune into a folder beside it,\n"
         "or run stavix-all from cmd or PowerShell.\n";
}

}  // namespace stavix
