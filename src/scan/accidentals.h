// The accidentals a note needs on the page. A note plays what the tune writes:
// its own accidental, else the last one written at its pitch in the bar, else
// its key. The page shows what the key signature and the accidentals drawn in
// the bar on the staff give it. Where the two differ, the note is drawn with
// the accidental it plays: under a key whose accidentals the signature cannot
// show (K:D phr ^f), after a line break inside a bar, after an invisible bar line.
#pragma once

#include <optional>

#include "scan/scan_state.h"

namespace stavix {

// The alteration of the accidental to draw before a note of treble staff
// position `pitch` at staff position `position`, with `written` its own
// accidental; nothing when the page reads it right without one.
std::optional<std::int8_t> AccidentalToDraw(ScanState& scan, int pitch, int position,
                                            std::optional<std::int8_t> written);

// A bar line: the accidentals of the bar end, on the page and in the tune.
void EndBarAccidentals(ScanState& scan);

// A new staff: the accidentals drawn on the last one no longer hold; those
// the tune wrote in an unfinished bar still do.
void StartStaffAccidentals(ScanState& scan);

// A bar line the page does not show: the tune's accidentals of the bar end,
// those drawn on the page still hold.
void EndWrittenBar(ScanState& scan);

}  // namespace stavix
