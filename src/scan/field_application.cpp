/*
 * Changes the header fields, and the clef and unit note length the scan works with, as the tune
 * gives new fields. ApplyFieldLine does the work for a whole field line. TakeInlineField hands it
 * an L: field at once but queues K:, M:, Q: and S: in the scan state, until ApplyPendingFields
 * puts them through the same function. The field letter is the first character, in either case, so
 * the text passed in must not be empty.
 */
#include "scan/field_application.h"

#include "abc/body_lines.h"
#include "abc/field_lines.h"
#include "abc/meter.h"

namespace stavix {

void TakeKeyField(ConversionState& state, const KeyProperties& properties, const Text& key) {
  StoreKeyField(state.header, properties, key);
  SetKeyClef(state.scan, properties.clef_type, properties.middle_position);
}

// With neither value given, the clef stays as it was. A middle note outranks the shift that
// belongs to the clef type: a position of 2 gives a shift of -2, whatever the clef.
void SetKeyClef(ScanState& scan, std::optional<std::uint8_t> clef_type, std::optional<int> middle_position) {
  if (clef_type) scan.clef_type = *clef_type;
  if (middle_position) {
    scan.clef_shift = static_cast<std::int8_t>(-*middle_position);
  } else if (clef_type) {
    scan.clef_shift = PitchShiftOfType(*clef_type);
  }
}

void ApplyFieldLine(ConversionState& state, const Text& line) {
  const char letter = UpperCaseLetter(line[0]);
  if (letter == 'K') {
    const KeyProperties key = ReadKeyProperties(FieldText(line).view());
    TakeKeyField(state, key, RemoveBlanks(key.key));
    return;
  }
  // A K: line has returned by now, so this cut does not touch its value.
  Text value = FieldValue(line);
  value.CutTo(kShortFieldLength);
  switch (letter) {
    case 'L':
      state.header.length_field = value;
      state.scan.unit_length_code = UnitLengthOrFail(state.header);
      break;
    case 'M':
      state.header.meter_field = value;
      // The unit note length comes from the meter before the music starts;
      // a later change of meter keeps it, as ABC reads it.
      if (!state.scan.music_started) state.scan.unit_length_code = UnitLengthOrFail(state.header);
      break;
    case 'Q':
      state.header.tempo_field = value;
      break;
    case 'S':
      state.header.clef_field = value;
      // The type is derived from the shift, so the shift has to be set first.
      state.scan.clef_shift = ReadClefName(state.header.clef_field);
      state.scan.clef_type = ClefTypeOfShift(state.scan.clef_shift);
      break;
    default:
      break;
  }
}

void TakeInlineField(ConversionState& state, std::string_view field) {
  const char letter = UpperCaseLetter(field[0]);
  if (letter == 'L') {
    ApplyFieldLine(state, Text(field));
  } else if ((letter == 'K' || letter == 'M' || letter == 'Q' || letter == 'S') &&
             state.scan.pending_field_count < state.scan.pending_fields.size()) {
    // Once the queue is full, a further field is dropped.
    state.scan.pending_fields[state.scan.pending_field_count++] = Text(field);
  }
}

void ApplyPendingFields(ConversionState& state) {
  // They go in the order written, so of two waiting M: fields the later one stands.
  for (std::size_t k = 0; k < state.scan.pending_field_count; ++k) ApplyFieldLine(state, state.scan.pending_fields[k]);
  state.scan.pending_field_count = 0;
}

}  // namespace stavix
