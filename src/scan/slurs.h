// Slurs: a slur starts at the note or chord after its '(' and ends at the
// one its ')' follows; slurs nest, and one left open at a staff's end goes
// on into the next staff, where its curve comes in from the staff's start.
#pragma once

#include "core/text_utilities.h"
#include "scan/scan_state.h"
#include "scan/staff_modes.h"

namespace stavix {

// The slurs that a note's prefix opens: one for each '(' in it; none when a
// digit stands in it.
unsigned SlurOpenings(const Text& prefix);

// Keeps of the prefix only the slurs it opens: those written before a tuplet
// start at its first note, ((3abc).
void KeepSlurOpenings(Text& prefix);

// Opens `count` slurs at the note of `start`, their curves bending by `bend`.
// Once as many slurs are open as the modes hold, a new one takes the place
// of the oldest.
void OpenSlurs(StaffModes& modes, unsigned start, int bend, unsigned count);

// The notes a slur can end at: of a chord its highest and its lowest note,
// for a slur that bends up and one that bends down; the note itself else.
struct SlurEnd {
  unsigned high = 0;
  unsigned low = 0;
};

// Closes up to `count` of the innermost open slurs at `end`, each curve
// placed at the counter. A slur carried over from the staff before comes in
// from the start of this staff's music, and its start is kept in the scan
// state for its curve on the staff before.
void CloseSlurs(ConversionState& state, StaffModes& modes, SlurEnd end, unsigned count, unsigned& counter);

// At the end of a staff: the slurs it leaves open go on into the next staff
// (those carried into it from the staff before go no further).
void CarrySlursOver(ScanState& scan, const StaffModes& modes);

// At the start of a staff: the slurs carried over from the staff before are open.
void TakeCarriedSlurs(const ScanState& scan, StaffModes& modes);

}  // namespace stavix
