#include "abc/body_lines.h"

#include <string>

#include "abc/long_lines.h"
#include "abc/voices.h"
#include "core/fatal_error.h"
#include "core/page_geometry.h"

namespace stavix {

namespace {

bool ShapesStaves(char c) {
  char u = UpperCaseLetter(c);
  return u == 'K' || u == 'L' || u == 'M' || u == 'Q' || u == 'S';
}

}  // namespace

BodyLine ClassifyBodyLine(std::string_view line, Text& content, bool& in_text_block) {
  Text trimmed = TrimBlanks(Text(line));
  // A block's lines are text, one that looks like the next tune's X: line too.
  if (in_text_block) {
    in_text_block = !ClosesTextBlock(trimmed.view());
    return BodyLine::kPassOver;
  }
  if (trimmed.size() >= 2 && (trimmed[0] == 'X' || trimmed[0] == 'x') && trimmed[1] == ':') return BodyLine::kEnd;
  if (trimmed.empty()) return BodyLine::kEnd;
  in_text_block = OpensTextBlock(trimmed.view());
  content = StripComment(trimmed);
  if (content.empty()) return BodyLine::kPassOver;
  // One character is music: a tune may close with a line holding only '|'.
  if (content.size() < 2 || content[1] != ':') return BodyLine::kStaff;
  // A letter and a colon make a field line, never music (d: * * !mf!, a
  // decoration line, too); "+:" goes on with the field line before it.
  if (IsLetter(content[0]) && ShapesStaves(content[0])) return BodyLine::kField;
  if (IsLetter(content[0]) || content[0] == '+') return BodyLine::kPassOver;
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

BodyLine NextBodyLine(AbcReader& input, Text& content, bool& in_text_block, std::vector<Text>& later_pieces) {
  later_pieces.clear();
  const bool at_end = AtEndOfInput(input);
  const std::string_view line = ReadLine(input);
  const BodyLine kind = ClassifyBodyLine(line, content, in_text_block);
  if (at_end) return BodyLine::kEnd;
  if (kind != BodyLine::kStaff || line.size() <= Text::kCapacity) return kind;
  // The whole music of a long line, as ClassifyBodyLine takes it from a short one.
  std::string_view music = line;
  while (!music.empty() && IsBlank(music.front())) music.remove_prefix(1);
  while (!music.empty() && IsBlank(music.back())) music.remove_suffix(1);
  music = music.substr(0, music.find('%'));
  std::vector<Text> pieces = SplitMusicLine(music);
  content = pieces.front();
  later_pieces.assign(pieces.begin() + 1, pieces.end());
  return kind;
}

BodyLine NextBodyLine(AbcReader& input, Text& content, bool& in_text_block) {
  std::vector<Text> later_pieces;
  return NextBodyLine(input, content, in_text_block, later_pieces);
}

void RewindToBody(const TuneHeader& header, AbcReader& input) { RewindTo(input, header.body_start); }

unsigned CountStaffLines(TuneHeader& header, AbcReader& input) {
  RewindToBody(header, input);
  unsigned count = 0;
  Text content;
  std::vector<Text> later_pieces;
  bool in_text_block = false;
  for (;;) {
    content.Clear();
    BodyLine kind = NextBodyLine(input, content, in_text_block, later_pieces);
    if (kind == BodyLine::kEnd) break;
    if (kind == BodyLine::kPassOver && IsFieldLine(content.view(), 'V', LetterCase::kEither)) {
      DeclareVoice(header, content.view().substr(2));
    }
    if (kind != BodyLine::kStaff) continue;
    DeclareInlineVoices(header, content.view());
    for (const Text& piece : later_pieces) DeclareInlineVoices(header, piece.view());
    if (++count > kMaxStaves) break;
  }
  if (count > kMaxStaves) FatalExit("Too many staves in song #" + std::to_string(header.reference_number) + ".");
  RewindToBody(header, input);
  return count;
}

}  // namespace stavix
