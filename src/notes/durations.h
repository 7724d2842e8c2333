// Note values: from the length written after a note to a value code and dots.
#pragma once

#include <cstdint>

#include "abc/music_tokens.h"
#include "core/text_utilities.h"

namespace stavix {

// Value codes: 0 double whole, 1 whole, 2 half, 3 quarter, 4 eighth,
// 5 sixteenth, 6 thirty-second, 7 sixty-fourth.
struct Duration {
  std::uint8_t value_code = 0;
  std::uint8_t dots = 0;
};

enum class BrokenDirection { kNone, kLengthen, kShorten };
enum class BrokenStrength { kSingle, kDouble };

struct BrokenRhythm {
  BrokenDirection direction = BrokenDirection::kNone;
  BrokenStrength strength = BrokenStrength::kSingle;
};

// The length in whole notes of one note of each value code.
inline constexpr double kUnitTable[8] = {2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625};

// The plain, dotted or double-dotted note value of a length in whole notes.
Duration LengthToValueCode(double length);

// The note value nearest to the length of a note from the unit length code,
// the length written after it and the broken rhythm around it, which
// multiplies that length (note_lengths.h has the exact length).
Duration NoteDuration(std::uint8_t unit_length_code, NoteLength length, BrokenRhythm broken);

// The length in whole notes that a written length gives a note of `unit`
// whole notes: the unit times its fraction, the unit alone when it names none.
double ScaledLength(double unit, NoteLength length);

// What broken rhythm multiplies a note's own length by: 3/2 or 1/2 for > and
// <, 7/4 or 1/4 for >> and <<; 1 without broken rhythm.
double BrokenFactor(BrokenRhythm broken);

// The broken rhythm of a note from the marks '<' and '>' of the text before it,
// which are removed from it, and those written after it.
BrokenRhythm ReadBrokenRhythm(Text& prefix, BrokenMarks after);

// The text without the first n occurrences of c.
Text RemoveCharacter(char c, const Text& text, unsigned n);

}  // namespace stavix
