// The tune body on the page: every line of music becomes a staff, field lines
// between them change the staves that follow, and the staves are finished
// once all are known.
#pragma once

#include <vector>

#include "abc/abc_input.h"
#include "convert/scanned_body.h"
#include "core/nw_page.h"
#include "scan/scan_state.h"

namespace stavix {

// Scans the body from its first line into staves: a line without notes,
// rests or bar lines makes none, continued lines join. The W: lines of the
// body and the verses no staff shows go to the state's words. Throws
// FatalError where the music cannot be converted.
ScannedBody ScanBody(ConversionState& state, AbcReader& input);

// Finishes the scanned staves (the last one knowing it is the last) in the
// draft, one after the other, and lays them on the page with their words,
// and the words after the tune under the last one.
NwFile FinishBody(const ScannedBody& body, StaffDraft& draft, SongWords& words);

}  // namespace stavix
