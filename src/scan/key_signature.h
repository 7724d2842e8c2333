// Reading the key field (K:) into the sharps count of the key signature.
#pragma once

#include <cstdint>

#include "driver/conversion_state.h"

namespace stavix {

// The sharps count of ReadKey when the staff gets no key signature object.
inline constexpr std::int8_t kNoKeySignature = 100;

// Sharps (positive) or flats (negative) of the key field, or kNoKeySignature;
// sets the pipes mode. An unknown mode stops the conversion.
std::int8_t ReadKey(ConversionState& state);

}  // namespace stavix
