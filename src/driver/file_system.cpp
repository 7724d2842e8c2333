/*
 * Closes the file at once and hands the result to the callback as a Naming, turning a FatalError
 * into kNameTaken or kNotStored.
 */
#include "driver/file_system.h"

#include <utility>

#include "core/fatal_error.h"

namespace stavix {

void OutputFile::CloseInGroup(std::function<void(Naming)> named) {
  Naming naming = Naming::kNotStored;
  try {
    naming = Close() ? Naming::kNamed : Naming::kNotStored;
  } catch (const FatalError& error) {
    naming = error.output_exists ? Naming::kNameTaken : Naming::kNotStored;
  }
  named(naming);
}

}  // namespace stavix
