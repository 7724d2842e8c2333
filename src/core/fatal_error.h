// The one error type of a run: a failure that ends it.
#pragma once

#include <string>
#include <utility>

namespace stavix {

// Thrown by the step that fails, with the one-line message the program prints
// for it. Only the programs' shell catches it: it prints the message, erases
// the unfinished output and exits with status 1.
struct FatalError {
  std::string message;
  // The output's name was taken: a collection reports the tune as skipped, not failed.
  bool output_exists = false;
};

[[noreturn]] inline void FatalExit(std::string message) { throw FatalError{std::move(message)}; }

}  // namespace stavix
