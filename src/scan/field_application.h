// Fields taken by the scan: field lines between music lines and inline
// fields in brackets, the K:, L:, M:, Q: and S: fields that change the
// staves after them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "abc/tune_fields.h"
#include "core/text_utilities.h"
#include "scan/scan_state.h"

namespace stavix {

// Takes a K: field: `key` (the key as the field keeps it) into the key field
// and its accidentals, and its clef into the clef the staves are written with.
void TakeKeyField(ConversionState& state, const KeyProperties& properties, const Text& key);

// The clef of a K: field: a clef named there reads the notes at their pitch,
// C, on the bass staff's second space; middle= names the note on the middle line.
void SetKeyClef(ScanState& scan, std::optional<std::uint8_t> clef_type, std::optional<int> middle_position);
inline void SetKeyClef(ScanState& scan, const KeyProperties& properties) {
  SetKeyClef(scan, properties.clef_type, properties.middle_position);
}

// Applies a K:, L:, M:, Q: or S: field line to the header fields.
void ApplyFieldLine(ConversionState& state, const Text& line);

// Takes the inside of an inline field: [L:...] applies at once; [K:...],
// [M:...], [Q:...] and [S:...] wait for the end of the music line, as the
// same field line after it would; any other inline field is read over. (The
// staff scan places key and meter changes itself, where they stand.)
void TakeInlineField(ConversionState& state, std::string_view field);

// Applies the inline fields that waited for the end of the music line.
void ApplyPendingFields(ConversionState& state);

}  // namespace stavix
