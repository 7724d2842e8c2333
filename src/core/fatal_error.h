// The one error type of a run: a failure that ends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace stavix {

// Where in the ABC input a failure arose: its line, by the offset of the
// line's first byte, and what on it failed as written, the field or the bar
// ("M:2", ":||:|"); empty when the whole line is meant.
struct AbcPlace {
  std::uint64_t line_offset = 0;
  std::string what;
};

// Thrown by the step that fails, with the one-line message the program prints
// for it. Only the programs' shell catches it: it prints the message, erases
// the unfinished output and exits with status 1.
struct FatalError {
  std::string message;
  // The output's name was taken: a collection reports the tune as skipped, not failed.
  bool output_exists = false;
  // Where in the ABC it arose, when a line of it is to blame.
  std::optional<AbcPlace> where = std::nullopt;
};

[[noreturn]] inline void FatalExit(std::string message) { throw FatalError{std::move(message)}; }

[[noreturn]] inline void FatalExitAt(std::optional<AbcPlace> where, std::string message) {
  throw FatalError{std::move(message), false, std::move(where)};
}

}  // namespace stavix
