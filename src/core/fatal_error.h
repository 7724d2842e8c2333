// The one error type of a conversion: a failure that ends the run.
#pragma once

#include <string>
#include <utility>

namespace stavix {

// Carries the message the fatal exit prints (empty when the failing step has
// already printed its own lines). Only the driver catches it.
struct FatalError {
  std::string message;
};

[[noreturn]] inline void FatalExit(std::string message) { throw FatalError{std::move(message)}; }

}  // namespace stavix
