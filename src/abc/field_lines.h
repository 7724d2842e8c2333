// The fields of a tune read as a conversion needs them.
#pragma once

#include <cstdint>

#include "abc/tune_fields.h"

namespace stavix {

// The unit length code of the length and meter fields; a length field that
// names no note value stops the conversion.
std::uint8_t UnitLengthOrFail(const TuneHeader& header);

}  // namespace stavix
