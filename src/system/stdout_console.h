// The programs' console: every message of a run goes to standard output, the
// place of a failure and the errors of the command line to standard error.
#pragma once

#include "system/console.h"

namespace stavix {

// Writes straight to standard output, so that nothing is lost when a signal ends the run.
class StdoutConsole final : public Console {
 public:
  void Write(std::string_view text) override;
  void WriteError(std::string_view text) override;
};

}  // namespace stavix
