/*
 * Passes each text straight on; only standard output's failures reach the exit status.
 */
#include "system/stdout_console.h"

#include "system/program_shell.h"

namespace stavix {

void StdoutConsole::Write(std::string_view text) { WriteStandardOutput(text); }

void StdoutConsole::WriteError(std::string_view text) { WriteStandardError(text); }

}  // namespace stavix
