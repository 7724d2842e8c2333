/*
 * Drives the conversion of the tune body, one classified line per pass. A field line updates the
 * conversion state at once; a staff line is scanned into the object records, finished, and only
 * then written as a block. The state carries the header fields, the unit length code and the
 * object records from one pass to the next, so the records are cleared before each scan.
 */
#include "nwfile/conversion_loop.h"

#include <string>

#include "driver/body_lines.h"
#include "driver/fatal_error.h"
#include "finish/finish_staff.h"
#include "nwfile/nw_layout.h"
#include "nwfile/object_record.h"
#include "scan/key_signature.h"
#include "scan/meter.h"
#include "scan/staff_scan.h"

namespace stavix {

std::uint8_t UnitLengthOrFail(const ConversionState& state) {
  std::optional<std::uint8_t> code = DeriveUnitLength(state);
  if (!code) FatalExit("Invalid note length: \"" + state.length_field.str() + "\"");
  return *code;
}

void ApplyFieldLine(ConversionState& state, const Text& line) {
  const char letter = UpperCaseLetter(line[0]);
  // A key loses its properties and blanks; the other fields keep their plain value. Both are cut
  // to the short field length before they are stored.
  Text value = letter == 'K' ? RemoveBlanks(KeyWithoutProperties(state, FieldText(line).view())) : FieldValue(line);
  value.CutTo(kShortFieldLength);
  switch (letter) {
    case 'K': state.key_field = value; break;
    case 'L':
      state.length_field = value;
      // The code depends on the length and the meter field together, so a change of either derives
      // it anew.
      state.unit_length_code = UnitLengthOrFail(state);
      break;
    case 'M':
      state.meter_field = value;
      state.unit_length_code = UnitLengthOrFail(state);
      break;
    case 'Q': state.tempo_field = value; break;
    case 'S':
      state.clef_field = value;
      state.clef_shift = ReadClefName(state.clef_field);
      break;
    default: break;
  }
}

void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  state.annotation_buffer.Clear();
  console.Write("Writing objects...");
  state.unit_length_code = UnitLengthOrFail(state);
  state.current_staff = 0;
  state.pipes_mode = 0;
  Text content;
  for (;;) {
    BodyLine line_kind = ClassifyBodyLine(ReadLine(input), content);
    state.ending_number = 0;
    if (line_kind == BodyLine::kEnd) return;
    if (line_kind == BodyLine::kPassOver) continue;
    if (line_kind == BodyLine::kField) {
      ApplyFieldLine(state, content);
      continue;
    }
    ++state.current_staff;
    ClearStaffObjects(state);
    const unsigned n = ScanStaff(state, content);
    // The scan counts objects past the limit though no record holds them, so the count is tested
    // before the staff is finished or written.
    if (n > kMaxObjects) {
      PrintLine(console, "Too many objects in staff #" + std::to_string(state.current_staff));
      FatalExit("");
    }
    FinishStaff(state, n);
    state.objects_in_use = n;  // the next staff clears no more than this one used
    WriteObjectBlock(state, n, output);
    if (state.current_staff >= state.staff_count) {
      PrintLine(console, "Done");
      return;
    }
    // Fields left pending take effect after this staff's block is out, and so apply from the next
    // staff on.
    for (std::size_t k = 0; k < state.pending_field_count; ++k) ApplyFieldLine(state, state.pending_fields[k]);
    state.pending_field_count = 0;
  }
}

}  // namespace stavix
