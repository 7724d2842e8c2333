#include "abc/body_lines.h"

#include <string>

#include "core/fatal_error.h"
#include "core/records.h"

namespace stavix {

namespace {

bool IsNoteOrRestLetter(char c) { return (c >= 'a' && c <= 'g') || c == 'z'; }

bool IsFieldLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z' && !IsNoteOrRestLetter(c)); }

bool ShapesStaves(char c) {
  char u = UpperCaseLetter(c);
  return u == 'K' || u == 'L' || u == 'M' || u == 'Q' || u == 'S';
}

}  // namespace

BodyLine ClassifyBodyLine(std::string_view line, Text& content) {
  Text trimmed = TrimBlanks(Text(line));
  if (trimmed.empty()) return BodyLine::kEnd;
  if (trimmed.size() >= 2 && (trimmed[0] == 'X' || trimmed[0] == 'x') && trimmed[1] == ':') return BodyLine::kEnd;
  content = StripComment(trimmed);
  if (content.empty()) return BodyLine::kPassOver;
  // One character is music: a tune may close with a line holding only '|'.
  if (content.size() < 2) return BodyLine::kStaff;
  if (ShapesStaves(content[0])) return BodyLine::kField;
  if (IsFieldLetter(content[0]) && content[1] == ':') return BodyLine::kPassOver;
  return BodyLine::kStaff;
}

Text FieldValue(const Text& line) {
  Text compact = RemoveBlanks(StripComment(line));
  return RightPart(compact, static_cast<std::uint8_t>(compact.size() - 2));
}

Text FieldText(const Text& line) {
  const Text text = StripComment(line);
  if (RemoveBlanks(text).size() < 2) return RemoveBlanks(text);
  std::size_t at = 0;
  for (int letters = 0; letters < 2; ++at) {
    if (!IsBlank(text[at])) ++letters;
  }
  return Text(text.view().substr(at));
}

void RewindToBody(const TuneHeader& header, AbcReader& input) { RewindTo(input, header.body_start); }

void CountStaffLines(TuneHeader& header, AbcReader& input) {
  RewindToBody(header, input);
  unsigned count = 0;
  Text content;
  for (;;) {
    BodyLine kind = ClassifyBodyLine(ReadLine(input), content);
    if (kind == BodyLine::kEnd) break;
    if (kind == BodyLine::kStaff && ++count > kMaxStaves) break;
  }
  if (count > kMaxStaves) FatalExit("Too many staves in song #" + std::to_string(header.reference_number) + ".");
  header.staff_count = static_cast<std::uint8_t>(count);
  RewindToBody(header, input);
}

}  // namespace stavix
