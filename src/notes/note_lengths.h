// Lengths and times in whole notes, as exact fractions: the length a note
// sounds, where it falls in its bar, and the tied notes that show a length no
// single note value shows, split where the meter's beats fall.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "abc/meter.h"
#include "abc/music_tokens.h"
#include "notes/durations.h"
#include "notes/fraction.h"

namespace stavix {

// The length of a note without length digits, from the unit length code (0
// double whole ... 7 sixty-fourth).
Fraction UnitLength(std::uint8_t unit_length_code);

// The length a written length gives a note of `unit`: the unit times its
// fraction, the unit alone when it names none.
Fraction WrittenLength(Fraction unit, NoteLength length);

// What broken rhythm makes of a note's own length: > lengthens by 3/2 and
// shortens the other note by 1/2, >> by 7/4 and 1/4.
Fraction BrokenLength(Fraction length, BrokenRhythm broken);

// Whether one note shows the length: a plain, dotted or double-dotted value
// from a sixty-fourth to a double whole.
bool IsSingleValue(Fraction length);

// Whether tied notes show the length: a length of sixty-fourths up to
// kLongestTiedLength that no single note shows.
bool NeedsTiedNotes(Fraction length);
inline constexpr Fraction kLongestTiedLength{8, 1};

// The value code and dots of a length one note shows.
Duration SingleValue(Fraction length);

// The length of one beat of the meter: the lower number's note, three of them
// in a compound meter (6/8, 9/8, 12/8, 6/4); a quarter in common time and
// without a meter, a half in cut time.
Fraction BeatOf(Meter meter);

// Whether a beat of the meter starts at `time` of the bar.
bool FallsOnBeat(Fraction time, Fraction beat);

// The tuplet's ratio of sounding to written length: q/p, with q as ABC gives
// it when not written (3 for 2, 4 and 8; 2 for 3 and 6; 5, 7 and 9 in the
// time of 3 in a compound meter, else of 2).
Fraction TupletRatio(std::uint8_t p, std::uint8_t q, std::uint8_t meter_upper);

// The lengths of the tied notes that show `length` (one that NeedsTiedNotes),
// in order. `start` is where the note falls in its bar, counted from the bar
// line: a note off the beat is tied at the next beat, one on the beat takes
// the longest value that ends on a beat, and so on down through the beat's
// halves (and thirds in a compound meter). Without a known start (in a
// tuplet, after a length of no sixty-fourths) the longest value comes first.
std::vector<Fraction> TiedPieces(Fraction length, std::optional<Fraction> start, Fraction beat);

}  // namespace stavix
