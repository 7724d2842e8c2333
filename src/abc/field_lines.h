// The fields of a tune read as a conversion needs them.
#pragma once

#include <cstdint>

#include "abc/tune_fields.h"

namespace stavix {

// The unit length code of the length and meter fields; a length field that
// names no note value stops the conversion.
std::uint8_t UnitLengthOrFail(const TuneHeader& header);

// Keeps where a K:, L:, M: or Q: field line (or inline field) was written,
// the line that starts at `line_offset`, for the message of the field when
// it cannot be read; other fields keep nothing.
void KeepFieldPlace(TuneHeader& header, const Text& field, std::uint64_t line_offset);

}  // namespace stavix
