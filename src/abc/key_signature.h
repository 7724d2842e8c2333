// Reading the key field (K:) into the sharps count of the key signature.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion_state.h"

namespace stavix {

// The sharps count of ReadKey when the staff gets no key signature object.
inline constexpr std::int8_t kNoKeySignature = 100;

// The key of a K: value without the clef and voice properties that may follow
// it (clef=bass, bass, treble-8, middle=, transpose=, explicit accidentals, ...).
// A clef name among them sets the clef shift. "none" and "exp" name no key, and
// neither does a value that starts with a property: the result is empty.
Text KeyWithoutProperties(ConversionState& state, std::string_view value);

// Sharps (positive) or flats (negative) of the key field, or kNoKeySignature;
// sets the pipes mode. An unknown mode stops the conversion.
std::int8_t ReadKey(ConversionState& state);

}  // namespace stavix
