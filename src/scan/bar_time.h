// Where the music of a voice stands in its bar: the time its notes, rests
// and chords take from the bar line, which places the tied notes of a length
// no single note shows where the meter's beats fall.
#pragma once

#include <optional>

#include "abc/meter.h"
#include "abc/music_tokens.h"
#include "notes/note_lengths.h"
#include "scan/scan_state.h"
#include "scan/staff_modes.h"

namespace stavix {

// A bar line, shown or not: the next note starts the bar.
void StartBar(ScanState& scan);

// The meter a time signature shows from here on: its beat, and its upper
// number for the tuplets that depend on it.
void TakeMeter(ScanState& scan, Meter meter);

// How long a bar of the meter is: a whole note in free meter, and in common and cut time.
Fraction BarLength(Meter meter);

// A tuplet: the next r notes, rests or chords (p when r is not written)
// sound q/p of their written length.
void StartTuplet(StaffModes& modes, const TupletWriting& tuplet, std::uint8_t meter_upper);

// Where the next note, rest or chord starts in its bar, when its tied notes
// can be placed on the beats: the time is known and no tuplet plays.
std::optional<Fraction> PieceStart(const ScanState& scan, const StaffModes& modes);

// The time of a note, rest or chord of the written length passes: its
// sounding length within a tuplet.
void PassTime(ScanState& scan, StaffModes& modes, Fraction written);

// The lengths of the notes that show a note, rest or chord of this length
// starting at `start`: one when a single note shows it, else the tied
// notes; a tempo's note is always one.
std::vector<Fraction> NotePieces(const ScanState& scan, Fraction length, std::optional<Fraction> start);

}  // namespace stavix
