#include "abc/field_lines.h"

#include <optional>

#include "abc/body_lines.h"
#include "abc/key_signature.h"
#include "abc/meter.h"
#include "core/fatal_error.h"

namespace stavix {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::uint8_t UnitLengthOrFail(const ConversionState& state) {
  std::optional<std::uint8_t> code = DeriveUnitLength(state);
  if (!code) FatalExit("Invalid note length: \"" + state.length_field.str() + "\"");
  return *code;
}

void ApplyFieldLine(ConversionState& state, const Text& line) {
  const char letter = UpperCaseLetter(line[0]);
  Text value = letter == 'K' ? RemoveBlanks(KeyWithoutProperties(state, FieldText(line).view())) : FieldValue(line);
  value.CutTo(kShortFieldLength);
  switch (letter) {
    case 'K': state.key_field = value; break;
    case 'L':
      state.length_field = value;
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

bool OpensInlineField(const Text& line, std::size_t at) {
  return line[at] == '[' && at + 2 < line.size() && IsLetter(line[at + 1]) && line[at + 2] == ':';
}

void TakeInlineField(ConversionState& state, std::string_view field) {
  const char letter = UpperCaseLetter(field[0]);
  if (letter == 'L') {
    ApplyFieldLine(state, Text(field));
  } else if ((letter == 'K' || letter == 'M' || letter == 'Q' || letter == 'S') &&
             state.pending_field_count < state.pending_fields.size()) {
    state.pending_fields[state.pending_field_count++] = Text(field);
  }
}

void ApplyPendingFields(ConversionState& state) {
  for (std::size_t k = 0; k < state.pending_field_count; ++k) ApplyFieldLine(state, state.pending_fields[k]);
  state.pending_field_count = 0;
}

}  // namespace stavix
