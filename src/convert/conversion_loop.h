// The conversion loop: every staff line of the tune body becomes one object
// block; field lines between them change the staves that follow.
#pragma once

#include <optional>
#include <vector>

#include "abc/abc_input.h"
#include "core/console.h"
#include "core/conversion_state.h"
#include "core/output_sink.h"

namespace stavix {

// The staves of a body as the scan left them, before they are finished.
struct ScannedStaff {
  std::vector<ObjectRecord> objects;  // the records of indexes 1 to the staff's object count
  std::vector<SideRecord> sides;
  std::vector<StaffSyllable> syllables;  // the words set to its notes
};
struct ScannedBody {
  std::vector<ScannedStaff> staves;
  SongWords words;  // the W: lines of the body and the verses no staff shows, for under the last staff
};

// Scans the body on a copy of the state, before the file is begun: the staves
// it makes, whose number is the staff count (a line without notes, rests or
// bar lines makes none; continued lines join). Nothing when the scan stops
// with a message, which the conversion then gives where it always has. The
// input is left at the first body line.
std::optional<ScannedBody> ScanBodyAhead(const ConversionState& state, AbcReader& input);

// Converts the staves of the body: finishes and writes the staves scanned
// ahead, or, without them, scans the body from the input's current line on.
void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console,
                    const ScannedBody* scanned = nullptr);

}  // namespace stavix
