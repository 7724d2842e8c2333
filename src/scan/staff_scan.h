// The staff scan: one line of music becomes the objects of one staff.
#pragma once

#include <string_view>
#include <vector>

#include "abc/music_tokens.h"
#include "core/text_utilities.h"
#include "scan/scan_state.h"
#include "scan/staff_breaks.h"
#include "scan/staff_modes.h"
#include "scan/voice_overlays.h"

namespace stavix {

// One staff being scanned. Its objects wait for its first note, rest or bar
// line: a line without one makes no staff.
struct StaffScan {
  unsigned counter = 2;  // the index of the next object; the clef is object 1
  bool open = false;     // the staff-start objects are placed
  StaffModes modes;      // what its music has opened so far
  // The layer of the music the staff shows: the voice's own, which keeps the
  // times where it meets its overlays, or one of the overlays.
  OverlayScan overlay;
  // The places the staff may end at, in the order met, and how its music
  // stands for measuring parts of it: the notes and rests that take
  // syllables, the bars of music closed, whether notes follow the last bar
  // line, and whether the last of them ended just before.
  std::vector<BreakPoint> break_points;
  unsigned notes = 0;
  unsigned bars = 0;
  bool in_bar = false;
  bool after_note = false;
  BreakPoint start;  // where its music starts, once it is open
  // The break points met on the staves before, of the music being broken,
  // and the one (counted with those) at which this staff ends; 0 for none.
  unsigned points_before = 0;
  unsigned stop_at = 0;
};

// Where the scan of a music line stands: the rest of the line, and the
// marks written that wait for the next note.
struct LinePosition {
  MusicLineReader reader;
  Text prefix;
};

// The start of a line, to be scanned onto the staff.
LinePosition StartOfLine(const Text& line, const StaffScan& staff);

// Takes the tokens of a line onto the staff from `position` on, to the
// line's end or to the staff's stop, at which it returns true; `position`
// is then where the next staff goes on.
bool ScanMusicLineFrom(ConversionState& state, LinePosition& position, StaffScan& staff);

// Where the staff's music stands now, as a break point at its end.
BreakPoint StaffEndPoint(const ConversionState& state, const StaffScan& staff);

// Starts a staff for the current staff number, with no modes open.
void BeginStaff(ConversionState& state, StaffScan& staff);

// Takes the tokens of one music line onto the staff, opening it at its first
// note, rest or bar line with the staff-start objects and the texts that
// waited for it.
void ScanMusicLine(ConversionState& state, const Text& line, StaffScan& staff);

// A field at this point of the staff: an inline field, or a field line between
// continued music lines. A part's label shows here; before the staff's first
// note a key, meter, length, tempo or clef shapes its start; after it a key or
// meter change shows its signature here.
void TakeFieldWithinStaff(ConversionState& state, std::string_view field, StaffScan& staff);

// One line as one staff: returns the number of its objects (above 255 the
// staff cannot be stored), 0 when the line makes no staff.
unsigned ScanStaff(ConversionState& state, const Text& line);

// Places the clef, key signature, pipes marker, time signature, first-staff
// texts and a waiting tempo marking; returns the object counter after them.
unsigned PlaceStaffStart(ConversionState& state);

}  // namespace stavix
