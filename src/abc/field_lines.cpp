/*
 * Keeps the offset and text of a tune's K:, L:, M: and Q: fields in its header, so that a unit
 * length that cannot be derived stops the run with the place of its L: field.
 */
#include "abc/field_lines.h"

#include <optional>

#include "abc/meter.h"
#include "core/fatal_error.h"

namespace stavix {

// A later field of the same letter, in either case, replaces the place kept before.
void KeepFieldPlace(TuneHeader& header, const Text& field, std::uint64_t line_offset) {
  if (field.empty()) return;
  AbcPlace place{line_offset, TrimBlanks(StripComment(field)).str()};
  switch (UpperCaseLetter(field[0])) {
    case 'K':
      header.key_place = std::move(place);
      break;
    case 'L':
      header.length_place = std::move(place);
      break;
    case 'M':
      header.meter_place = std::move(place);
      break;
    case 'Q':
      header.tempo_place = std::move(place);
      break;
    default:
      break;
  }
}

std::uint8_t UnitLengthOrFail(const TuneHeader& header) {
  std::optional<std::uint8_t> code = DeriveUnitLength(header);
  if (!code) FatalExitAt(header.length_place, "Invalid note length: \"" + header.length_field.str() + "\"");
  return *code;
}

}  // namespace stavix
