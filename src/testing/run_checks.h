// Checks of whole runs in memory, for the tests, the fuzzer and the benchmarks.
#pragma once

#include <string>
#include <string_view>

#include "driver/memory_run.h"

namespace stavix {

// The number of the first X: line of the ABC text, in decimal, or "1" when
// there is none (or it is no number).
std::string FirstReferenceNumber(std::string_view abc);

// What a run broke of the rules every run keeps, or empty: a success leaves a
// sound NW file and ends with "Done! File successfully written."; a failure
// leaves no file and ends with its one-line message, alone on the last line
// or after the progress step that failed.
std::string RunProblem(const MemoryRun& run);

// The fixed opening words of a failed run's message, up to the first quote or
// '#' ("Invalid bar line: \""), so that failures of one kind count together.
std::string FailureKind(const MemoryRun& run);

}  // namespace stavix
