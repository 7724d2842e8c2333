// Turning one ABC note or rest into its objects on the staff.
#pragma once

#include <cstdint>

#include "abc/music_tokens.h"
#include "core/text_utilities.h"
#include "scan/scan_state.h"
#include "scan/staff_modes.h"

namespace stavix {

// Places the note or rest of the token with its tuplet slot, tie slots, slur,
// accidental and symbols at the counter, and moves the x cursor. `prefix`
// holds what the scan collected before the note (decorations, broken rhythm,
// slur opening, accidentals written apart from it); the token's own
// accidentals follow it.
void ConvertNote(ConversionState& state, StaffModes& modes, const MusicToken& token, Text prefix, unsigned& counter);

// The width of a note of this value and dots: how far the x cursor moves on after it.
unsigned NoteAdvance(unsigned value_code, std::uint8_t dots);

// The tuplet playing holds `more` notes than it was written with: the tied
// notes of a length no single note shows. Its mark stands over them all.
void WidenTupletMark(StaffDraft& draft, const StaffModes& modes, std::size_t more);

// Moves the x cursor on by the width of a note of this value and dots.
void AdvanceCursor(ScanState& scan, unsigned value_code, std::uint8_t dots);

}  // namespace stavix
