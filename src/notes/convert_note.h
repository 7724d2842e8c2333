// Turning one ABC note or rest into its objects on the staff.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion_state.h"
#include "core/text_utilities.h"

namespace stavix {

// Places the note or rest of `letter` with its tuplet slot, tie slots, slur,
// accidental and symbols at the counter, and moves the x cursor.
// `prefix` holds what the scan collected before the letter (accidentals,
// decorations, broken rhythm, slur opening); `remainder` the rest of the line.
void ConvertNote(ConversionState& state, char letter, Text prefix, Text remainder, unsigned& counter,
                 bool is_rest);

// What follows a note, or a chord's closing bracket, in the music line: its
// suffix (octave marks, length, broken rhythm, slur closing) and whether a
// blank or a tie comes after it.
struct NoteSuffix {
  Text text;
  bool space_follows = false;
  bool tie = false;
};
NoteSuffix ReadNoteSuffix(std::string_view rest_of_line);

// Cuts the text down to the note's suffix and records on `index` whether a
// blank or a tie follows it.
void ScanNoteSuffix(ConversionState& state, Text& text, unsigned index);

// The slashes and digits 1 to 9 of the text, in order.
Text LengthCharacters(const Text& text);

// Places a roll or bow symbol above the note at `note_y`.
void PlaceSymbol(ConversionState& state, std::uint8_t glyph, std::uint16_t baseline, std::uint16_t note_y,
                 unsigned& counter);

// Moves the x cursor on by the width of a note of this value and dots.
void AdvanceCursor(ScanState& scan, unsigned value_code, std::uint8_t dots);

}  // namespace stavix
