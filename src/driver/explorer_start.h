// What the programs do when Explorer starts them in a console of their own:
// double-clicked, with nothing to work on, or with an ABC file dropped on
// them. The window closes when the program ends, so they say what to do and
// wait for a key (system/program_shell.h).
#pragma once

#include <span>
#include <string>

#include "system/console.h"
#include "system/file_system.h"

namespace stavix {

// After stavix's own text for a command line that is not three names: the
// tunes of a dropped ABC file (their X: numbers are what stavix asks for),
// and how to convert them.
void ExplainStavixStart(std::span<const std::string> arguments, FileSystem& files, Console& console);

// The folder beside a dropped ABC file that stavix-all converts it into:
// "C:\Music\jigs.abc" gives "C:\Music\jigs NW files".
std::string FolderBeside(const std::string& abc_path);

// The text of a stavix-all started with no file.
std::string StavixAllStartHint();

}  // namespace stavix
