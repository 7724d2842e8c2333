#include "abc/field_lines.h"

#include <optional>

#include "abc/meter.h"
#include "core/fatal_error.h"

namespace stavix {

std::uint8_t UnitLengthOrFail(const TuneHeader& header) {
  std::optional<std::uint8_t> code = DeriveUnitLength(header);
  if (!code) FatalExit("Invalid note length: \"" + header.length_field.str() + "\"");
  return *code;
}

}  // namespace stavix
