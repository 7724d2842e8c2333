#include "convert/conversion_loop.h"

#include <string>

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "convert/nw_layout.h"
#include "core/fatal_error.h"
#include "core/object_record.h"
#include "finish/finish_staff.h"
#include "notes/accidentals.h"
#include "scan/staff_scan.h"

namespace stavix {

void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  state.scan.annotation_buffer.Clear();
  console.Write("Writing objects...");
  state.scan.unit_length_code = UnitLengthOrFail(state.header);
  state.scan.current_staff = 0;
  state.scan.pipes_mode = 0;
  EndBarAccidentals(state.scan);
  Text content;
  bool in_text_block = false;
  for (;;) {
    BodyLine line_kind = NextBodyLine(input, content, in_text_block);
    state.scan.ending_label.Clear();
    if (line_kind == BodyLine::kEnd) return;
    if (line_kind == BodyLine::kPassOver) continue;
    if (line_kind == BodyLine::kField) {
      ApplyFieldLine(state, content);
      continue;
    }
    ++state.scan.current_staff;
    ClearStaffObjects(state);
    const unsigned n = ScanStaff(state, content);
    if (n > kMaxObjects) FatalExit("Too many objects in staff #" + std::to_string(state.scan.current_staff));
    FinishStaff(state, n);
    state.arrays.objects_in_use = n;  // the next staff clears no more than this one used
    WriteObjectBlock(state, n, output);
    if (state.scan.current_staff >= state.header.staff_count) {
      PrintLine(console, "Done");
      return;
    }
    ApplyPendingFields(state);
  }
}

}  // namespace stavix
