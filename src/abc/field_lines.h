// Field lines inside the tune body, and inline fields in brackets: the K:,
// L:, M:, Q: and S: fields that change the staves after them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion_state.h"
#include "core/text_utilities.h"

namespace stavix {

// Applies a K:, L:, M:, Q: or S: field line to the header fields.
void ApplyFieldLine(ConversionState& state, const Text& line);

// The unit length code of the length and meter fields; a length field that
// names no note value stops the conversion.
std::uint8_t UnitLengthOrFail(const TuneHeader& header);

// Takes the inside of an inline field: [L:...] applies at once; [K:...],
// [M:...], [Q:...] and [S:...] wait for the end of the music line, as the
// same field line after it would; any other inline field is read over. (The
// staff scan places key and meter changes itself, where they stand.)
void TakeInlineField(ConversionState& state, std::string_view field);

// Applies the inline fields that waited for the end of the music line.
void ApplyPendingFields(ConversionState& state);

}  // namespace stavix
