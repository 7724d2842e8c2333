// Chords: the notes written between '[' and ']' (or, in older files, between
// two '+') share one x and one length.
#pragma once

#include "abc/music_tokens.h"
#include "core/text_utilities.h"
#include "scan/scan_state.h"
#include "scan/staff_modes.h"

namespace stavix {

// Opens a chord at its bracket; broken-rhythm marks written before the
// chord wait in the modes for its end.
void OpenChord(StaffModes& modes, char opening, const Text& prefix);

// Closes the chord at the token of its closing bracket. Every note of the
// chord takes the length of its first note times the length written after
// the bracket, with the broken rhythm around the chord; a tie after the
// bracket ties every note of it; the x cursor moves past the chord.
void CloseChord(ConversionState& state, StaffModes& modes, const MusicToken& bracket, unsigned& counter);

// Moves the x cursor past the chord that ends before `index`, by the length
// of its last note: a closing bracket with no chord note before it (a bracket
// in an annotation, a chord of grace notes).
void EndChord(ConversionState& state, unsigned index);

}  // namespace stavix
