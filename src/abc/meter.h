// Reading the meter (M:), the unit note length (L:) and clef names (S:).
#pragma once

#include <cstdint>
#include <optional>

#include "abc/tune_fields.h"

namespace stavix {

inline constexpr std::uint8_t kNoMeter = 0;
inline constexpr std::uint8_t kCommonTime = 98;
inline constexpr std::uint8_t kCutTime = 99;

struct Meter {
  std::uint8_t lower = kNoMeter;  // denominator, or one of the three codes above
  std::uint8_t upper = 0;         // numerator; meaningful for a numeric meter only
};

// Reads the meter field; an unreadable meter stops the conversion.
Meter ReadMeter(const TuneHeader& header);

// The value code of a note without length digits: from the length field, or
// without one from the meter. Nothing when the length field names no note value.
std::optional<std::uint8_t> DeriveUnitLength(const TuneHeader& header);

// The clef shift of a clef name: -2 bass, -1 alto, +1 tenor, 0 otherwise.
std::int8_t ReadClefName(const Text& name);

}  // namespace stavix
