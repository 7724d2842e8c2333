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
// leaves no file and ends with exactly one of the converter's messages.
std::string RunProblem(const MemoryRun& run);

// The converter's failure message that the last console line of a run holds,
// as its fixed opening words ("Invalid bar line: \""), or empty when it holds none.
std::string_view FailureKind(const MemoryRun& run);

}  // namespace stavix
