#include "convert/conversion_loop.h"

#include <new>
#include <string>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/lyrics.h"
#include "convert/nw_layout.h"
#include "core/fatal_error.h"
#include "core/object_record.h"
#include "finish/finish_staff.h"
#include "notes/accidentals.h"
#include "scan/lyric_objects.h"
#include "scan/staff_scan.h"
#include "scan/text_objects.h"

namespace stavix {

namespace {

void StartBody(ConversionState& state, Console* console) {
  state.scan.annotation_buffer.Clear();
  if (console != nullptr) console->Write("Writing objects...");
  state.scan.unit_length_code = UnitLengthOrFail(state.header);
  state.scan.current_staff = 0;
  state.scan.pipes_mode = 0;
  state.scan.waiting_text_count = 0;
  EndBarAccidentals(state.scan);
}

// A field line that does not shape the staves: a part's label (P:) shows at
// the start of the next staff; the others are read over.
void TakeOtherFieldLine(ConversionState& state, const Text& line) {
  if (line.size() >= 2 && UpperCaseLetter(line[0]) == 'P' && line[1] == ':') {
    const Text label = TrimBlanks(Text(line.view().substr(2)));
    if (!label.empty()) KeepForNextStaff(state.scan, label, CarriedKind::kPartLabel);
  }
}

// Reads the body's lines into staves. With an output, each staff is finished
// and written, and the loop ends at the staff count (true then); without one,
// the staves are only counted, into the current staff number.
bool ScanBody(ConversionState& state, AbcReader& input, OutputSink* output) {
  Text content;
  bool in_text_block = false;
  StaffScan staff;
  for (;;) {
    content.Clear();
    const BodyLine line_kind = NextBodyLine(input, content, in_text_block);
    state.scan.ending_label.Clear();
    if (line_kind == BodyLine::kEnd) return false;
    if (line_kind == BodyLine::kPassOver) {
      TakeOtherFieldLine(state, content);
      continue;
    }
    if (line_kind == BodyLine::kField) {
      ApplyFieldLine(state, content);
      continue;
    }
    ++state.scan.current_staff;
    ClearStaffObjects(state);
    BeginStaff(state, staff);
    ScanMusicLine(state, content, staff);
    if (!staff.open) {
      // No note, rest or bar line: no staff. Its texts wait for the next one,
      // and its words have no notes.
      --state.scan.current_staff;
      if (output != nullptr) ReadVerseLines(state, input);
      ApplyPendingFields(state);
      continue;
    }
    const unsigned n = staff.counter - 1;
    if (n > kMaxObjects) FatalExit("Too many objects in staff #" + std::to_string(state.scan.current_staff));
    if (output != nullptr) {
      SetStaffWords(state, input, 2, n);
      MakeRoomForWords(state, n);
      FinishStaff(state, n);
      const unsigned objects = PlaceWords(state, n);
      state.arrays.objects_in_use = objects;  // the next staff clears no more than this one used
      WriteObjectBlock(state, objects, *output);
      if (state.scan.current_staff >= state.header.staff_count) return true;
    } else {
      state.arrays.objects_in_use = n;
    }
    ApplyPendingFields(state);
  }
}

}  // namespace

void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  StartBody(state, &console);
  state.words.syllables.clear();
  state.words.later_verses.clear();
  ReadVerseLines(state, input);  // the W: lines before the first music line; its w: lines have no notes
  if (ScanBody(state, input, &output)) PrintLine(console, "Done");
}

std::optional<unsigned> CountStaves(const ConversionState& state, AbcReader& input) {
  ConversionState scratch;
  scratch.header = state.header;
  scratch.scan = state.scan;
  scratch.arrays.objects.reset(new (std::nothrow) ObjectRecord[kMaxObjects + 1]());
  scratch.arrays.side_records.reset(new (std::nothrow) SideRecord[kMaxObjects + 1]());
  std::optional<unsigned> staves;
  if (scratch.arrays.objects && scratch.arrays.side_records) {
    try {
      RewindToBody(state.header, input);
      StartBody(scratch, nullptr);
      ScanBody(scratch, input, nullptr);
      staves = scratch.scan.current_staff;
    } catch (const FatalError&) {
      // The conversion itself stops at the same place, with the same message.
    }
  }
  RewindToBody(state.header, input);
  return staves;
}

}  // namespace stavix
