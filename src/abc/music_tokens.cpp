#include "abc/music_tokens.h"

#include <algorithm>

#include "core/nw_format.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

constexpr std::size_t kLengthCharacters = 10;  // the characters of a length that count
// More octave marks than a line holds are not counted.
constexpr int kOctaveLimit = 7 * 4096;
// More closing parentheses after one note than this are not counted.
constexpr std::uint8_t kMaxSlurEnds = 255;

bool IsNoteLetter(char c) { return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G'); }

// z and Z; x, an invisible rest, keeps its time as a rest does.
bool IsRestLetter(char c) { return c == 'z' || c == 'Z' || c == 'x'; }

bool IsAccidental(char c) { return c == '^' || c == '=' || c == '_'; }

bool IsBrokenMark(char c) { return c == '<' || c == '>'; }

// What may follow a note as its own: octave marks, length, broken rhythm, a slur's end.
bool IsNoteSuffix(char c) { return c == ')' || IsBrokenMark(c) || c == ',' || c == '\'' || c == '/' || IsDigit(c); }

bool IsLengthCharacter(char c) { return c == '/' || (c >= '1' && c <= '9'); }

std::size_t RunEnd(std::string_view line, std::size_t at, bool (*joins)(char)) {
  while (at < line.size() && joins(line[at])) ++at;
  return at;
}

// Counts a broken-rhythm mark, after the character before it.
void AddBrokenMark(BrokenMarks& marks, char mark, char previous) {
  if (mark == '<') {
    marks.less = true;
    if (previous == '<') marks.double_less = true;
  } else {
    marks.greater = true;
    if (previous == '>') marks.double_greater = true;
  }
}

// Characters that begin a token of their own; a run of the others is one token.
bool BeginsToken(char c) {
  return IsNoteLetter(c) || IsRestLetter(c) || IsAccidental(c) || IsBrokenMark(c) || IsBlank(c) ||
         std::string_view("[]\"+!THLMOPS|:(){}.~uv-\\%&").find(c) != std::string_view::npos;
}

// "[" a letter ":": an inline field, which holds no notes.
bool OpensInlineField(std::string_view line, std::size_t at) {
  return line[at] == '[' && at + 2 < line.size() && IsLetter(line[at + 1]) && line[at + 2] == ':';
}

bool OpensVoiceField(std::string_view line, std::size_t at) {
  return OpensInlineField(line, at) && UpperCaseLetter(line[at + 1]) == 'V';
}

// The low 8 bits of a run of decimal digits (0 when the run is empty).
unsigned ReadLengthNumber(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFF;
  return value;
}

bool OnlySlashes(std::string_view text) { return text.find_first_not_of('/') == std::string_view::npos; }

// The fraction of slashes and digits 1 to 9, as they stand after a note.
NoteLength LengthOf(std::string_view text) {
  NoteLength length{1, 1};
  if (text.empty()) return {};
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    length.numerator = ReadLengthNumber(text);
    return length;
  }
  length.numerator = slash == 0 ? 1 : ReadLengthNumber(text.substr(0, slash));
  const std::string_view after = text.substr(slash + 1);
  if (OnlySlashes(after)) {
    // Each slash halves the note once more: "/" is a half, "//" a quarter.
    length.denominator = (1u << (after.size() + 1 > 8 ? 8 : after.size() + 1)) & 0xFF;
    return length;
  }
  const std::size_t digits = after.find('/');
  length.denominator = digits == 0 ? 0 : ReadLengthNumber(after.substr(0, digits));
  return length;
}

// The characters of an ending's number at the start of the text: digits, and
// lists or ranges of them ("3", "1,3", "1-3").
std::size_t EndingLength(std::string_view text) {
  std::size_t k = 0;
  for (; k < text.size(); ++k) {
    const char c = text[k];
    const bool joins = (c == ',' || c == '-') && k > 0 && k + 1 < text.size() && IsDigit(text[k + 1]);
    if (!IsDigit(c) && !joins) break;
  }
  return k;
}

// An ending's number as a text piece holds it, with the period it is shown with.
std::string_view EndingNumber(std::string_view text, std::size_t length) {
  return text.substr(0, std::min(length, kTextPieceLength - 1));
}

// Reads what follows a note, or a chord's closing bracket, from `from`: its
// suffix (octave marks, length, broken rhythm, slur's end), whether a blank
// or a tie comes after it, and broken rhythm written after blanks (not in an
// annotation's text). Returns where the suffix, or that broken rhythm, ends.
std::size_t ReadNoteTail(std::string_view line, std::size_t from, MusicToken& token, bool in_annotation = false) {
  std::size_t end = from;
  while (end < line.size() && IsNoteSuffix(line[end])) ++end;
  const std::string_view suffix = line.substr(from, end - from);
  std::size_t marks = suffix.size();
  while (marks > 0 && IsBrokenMark(suffix[marks - 1])) --marks;
  token.note.marks_to_next = suffix.substr(marks);
  if (end < line.size()) {
    if (IsBlank(line[end])) {
      token.note.blank_after = true;
      // A dash after blanks still ties the note: "c2 -c2" is "c2-c2".
      std::size_t next = end;
      while (next < line.size() && IsBlank(line[next])) ++next;
      token.note.tie_after = next < line.size() && line[next] == '-';
      if (next < line.size() && IsBrokenMark(line[next]) && token.note.marks_to_next.empty() && !in_annotation) {
        // Broken rhythm after blanks is the note's still: "G > G" is "G>G";
        // the text of an annotation is no music.
        end = RunEnd(line, next, IsBrokenMark);
        token.note.marks_to_next = line.substr(next, end - next);
        token.note.broken = BrokenMarksIn(token.note.marks_to_next);
      }
    } else {
      token.note.tie_after = line[end] == '-';
      // "A- B": the blank after the tie's dash ends the beam as one after the note does.
      token.note.blank_after = token.note.tie_after && end + 1 < line.size() && IsBlank(line[end + 1]);
    }
  }
  // Without its broken rhythm: every octave mark right after the letter counts
  // (G,, is two octaves below G), then the length's slashes and digits.
  char length[kLengthCharacters];
  std::size_t length_size = 0;
  bool octave_marks = true;
  char previous = 0;
  for (char c : suffix) {
    if (IsBrokenMark(c)) {
      AddBrokenMark(token.note.broken, c, previous);
    } else if (c == ')') {
      if (token.note.slur_ends < kMaxSlurEnds) ++token.note.slur_ends;
      octave_marks = false;
    } else if (octave_marks && (c == '\'' || c == ',')) {
      if (token.note.octave > -kOctaveLimit && token.note.octave < kOctaveLimit)
        token.note.octave += c == '\'' ? 7 : -7;
    } else {
      octave_marks = false;
      if (IsLengthCharacter(c) && length_size < kLengthCharacters) length[length_size++] = c;
    }
    previous = c;
  }
  token.note.length = LengthOf(std::string_view(length, length_size));
  return end;
}

// A tuplet after its '(': p, and with ABC 2.1's colons p:q:r, p::r or p:q.
// Returns the characters it takes after the '('.
std::size_t ReadTuplet(std::string_view text, MusicToken& token) {
  token.tuplet.p = static_cast<std::uint8_t>(text[0] - '0');
  std::size_t length = 1;
  for (int colon = 0; colon < 2; ++colon) {
    const std::size_t at = length;
    if (at >= text.size() || text[at] != ':') break;
    // A colon belongs to the tuplet before a number or another colon only (not in "(3:|").
    if (at + 1 >= text.size() || !(IsDigit(text[at + 1]) || (colon == 0 && text[at + 1] == ':'))) break;
    std::size_t end = at + 1;
    unsigned number = 0;
    while (end < text.size() && IsDigit(text[end])) {
      number = std::min(number * 10 + static_cast<unsigned>(text[end++] - '0'), 255u);
    }
    length = end;
    (colon == 0 ? token.tuplet.q : token.tuplet.r) = static_cast<std::uint8_t>(number);
  }
  // "(3::" followed by no number leaves its second colon to the music, where
  // with the first it stands for a bar line "::": a tune keeps the bytes it
  // has always converted to.
  if (text[length - 1] == ':') --length;
  return length;
}

// The bar line whose '|' stands at `pipe`, from `start` (the ':' or '['
// before it, or the '|'). Returns where it ends: past the further '|' of
// "||", the ']' of "|]", the ':' of "|:" and the number of an ending it opens.
std::size_t ReadBarLine(std::string_view line, std::size_t start, std::size_t pipe, MusicToken& token) {
  token.kind = TokenKind::kBarLine;
  if (start < pipe) token.bar.before = line[start];
  const char next = pipe + 1 < line.size() ? line[pipe + 1] : ' ';
  std::size_t end = pipe + 1;
  if (IsDigit(next)) {
    token.bar.after = next;
    const std::size_t length = EndingLength(line.substr(pipe + 1));
    token.bar.ending = EndingNumber(line.substr(pipe + 1), length);
    return end + length;
  }
  if (next == '|' || next == ':' || next == ']') token.bar.after = next;
  if (next == ':') {
    // The colon of "|:" may begin a bar line of its own as well: "|::", "|:|".
    const char after_colon = pipe + 2 < line.size() ? line[pipe + 2] : ' ';
    return after_colon == ':' || after_colon == '|' ? end : end + 1;
  }
  while (end < line.size() && line[end] == '|') ++end;
  if (end < line.size() && line[end] == ']') ++end;  // "|]" closes no chord
  return end;
}

// An inline field from its '[' to its ']' (or to the end of the line).
std::size_t ReadInlineField(std::string_view line, std::size_t at, MusicToken& token) {
  const std::size_t close = std::min(line.find(']', at), line.size());
  token.kind = TokenKind::kInlineField;
  token.letter = line[at + 1];
  token.field = line.substr(at + 1, close - at - 1);
  return std::min(close + 1, line.size());
}

// The brackets within an annotation, then the annotation where it closes.
bool ContinueAnnotation(MusicLineReader& reader, MusicToken& token) {
  const std::string_view line = reader.line;
  for (std::size_t at = reader.at; at < line.size(); ++at) {
    const char c = line[at];
    const char previous = at > 0 ? line[at - 1] : ' ';
    const char next = at + 1 < line.size() ? line[at + 1] : ' ';
    if (c == '"') {
      token.kind = TokenKind::kAnnotation;
      token.column = reader.annotation_start - 1;
      token.text = line.substr(token.column, at + 1 - token.column);
      token.annotation.text = line.substr(reader.annotation_start, at - reader.annotation_start);
      token.annotation.blank_after = at + 1 < line.size() && IsBlank(line[at + 1]);
      reader.at = at + 1;
      reader.in_annotation = false;
      return true;
    }
    const bool opens = c == '[' && next != '|' && !IsDigit(next);
    if (opens || (c == ']' && previous != '|')) {
      token.kind = opens ? TokenKind::kChordOpen : TokenKind::kChordClose;
      token.column = at;
      token.text = line.substr(at, 1);
      token.letter = c;
      token.in_annotation = true;
      if (!opens) ReadNoteTail(line, at + 1, token, true);
      reader.older_chord_open = false;
      reader.at = at + 1;
      return true;
    }
  }
  token.kind = TokenKind::kAnnotation;
  token.column = reader.annotation_start - 1;
  token.text = line.substr(token.column);
  token.annotation.text = line.substr(reader.annotation_start);
  token.annotation.closed = false;
  reader.at = line.size();
  reader.in_annotation = false;
  return true;
}

// In another voice's music: the next voice field, wherever it stands.
bool ReadVoiceFieldOfOtherVoice(MusicLineReader& reader, MusicToken& token) {
  const std::string_view line = reader.line;
  for (std::size_t at = reader.at; at < line.size(); ++at) {
    if (!OpensVoiceField(line, at)) continue;
    token.column = at;
    reader.at = ReadInlineField(line, at, token);
    token.text = line.substr(at, reader.at - at);
    return true;
  }
  reader.at = line.size();
  return false;
}

// A note or rest whose letter stands at `letter`, after its accidentals from `start`.
std::size_t ReadNote(std::string_view line, std::size_t start, std::size_t letter, MusicToken& token) {
  token.kind = IsRestLetter(line[letter]) ? TokenKind::kRest : TokenKind::kNote;
  token.letter = line[letter];
  token.note.accidentals = line.substr(start, letter - start);
  return ReadNoteTail(line, letter + 1, token);
}

// Back to its defaults, group by group: a few stores each, where the whole
// token at once would take a slow string instruction.
void Clear(MusicToken& token) {
  token.kind = TokenKind::kOther;
  token.column = 0;
  token.text = {};
  token.letter = 0;
  token.in_annotation = false;
  token.note = {};
  token.bar = {};
  token.tuplet = {};
  token.decoration = {};
  token.annotation = {};
  token.field = {};
}

void TakeDecoration(MusicToken& token, const Decoration& decoration) {
  token.kind = TokenKind::kDecoration;
  token.decoration.mark = decoration.prefix_mark;
  token.decoration.shown = decoration.text;
  token.decoration.place = decoration.place;
}

}  // namespace

BrokenMarks BrokenMarksIn(std::string_view text) {
  BrokenMarks marks;
  char previous = 0;
  for (char c : text) {
    if (IsBrokenMark(c)) AddBrokenMark(marks, c, previous);
    previous = c;
  }
  return marks;
}

NoteLength ReadNoteLength(std::string_view text) {
  char length[kLengthCharacters];
  std::size_t size = 0;
  for (char c : text) {
    if (IsLengthCharacter(c) && size < kLengthCharacters) length[size++] = c;
  }
  return LengthOf(std::string_view(length, size));
}

bool ReadMusicToken(MusicLineReader& reader, MusicToken& token) {
  Clear(token);
  if (reader.in_annotation) return ContinueAnnotation(reader, token);
  if (reader.other_voice) return ReadVoiceFieldOfOtherVoice(reader, token);
  const std::string_view line = reader.line;
  const std::size_t at = reader.at;
  if (at >= line.size()) return false;
  token.column = at;
  const char c = line[at];
  const char next = at + 1 < line.size() ? line[at + 1] : ' ';
  std::size_t end = at + 1;
  switch (c) {
    case '[':
      if (OpensInlineField(line, at)) {
        end = ReadInlineField(line, at, token);
      } else if (line.substr(at, 3) == "[|]") {
        token.kind = TokenKind::kInvisibleBar;
        end = at + 3;
      } else if (next == '|') {
        end = ReadBarLine(line, at, at + 1, token);
      } else if (IsDigit(next)) {
        token.kind = TokenKind::kEnding;
        const std::size_t length = EndingLength(line.substr(at + 1));
        token.bar.ending = EndingNumber(line.substr(at + 1), length);
        end = at + 1 + length;
      } else {
        token.kind = TokenKind::kChordOpen;
        token.letter = c;
        reader.older_chord_open = false;
      }
      break;
    case ']':
      token.kind = TokenKind::kChordClose;
      token.letter = c;
      end = ReadNoteTail(line, at + 1, token);
      reader.older_chord_open = false;
      break;
    case '"':
      reader.in_annotation = true;
      reader.annotation_start = at + 1;
      reader.at = at + 1;
      return ContinueAnnotation(reader, token);
    case '+':
      if (reader.older_chord_open) {
        token.kind = TokenKind::kChordClose;
        token.letter = c;
        end = ReadNoteTail(line, at + 1, token);
        reader.older_chord_open = false;
      } else if (const std::optional<Decoration> decoration = ReadDecoration(line, at)) {
        TakeDecoration(token, *decoration);
        end = at + decoration->length;
      } else if (OpensOlderChord(line, at)) {
        token.kind = TokenKind::kChordOpen;
        token.letter = c;
        reader.older_chord_open = true;
      }
      break;
    case '!':
      if (const std::optional<Decoration> decoration = ReadDecoration(line, at)) {
        TakeDecoration(token, *decoration);
        end = at + decoration->length;
      }
      break;
    case 'T':
    case 'H':
    case 'L':
    case 'M':
    case 'O':
    case 'P':
    case 'S':
    case '.':
    case '~':
    case 'u':
    case 'v':
      // ABC's one-character decorations: the trill, fermata, accent, mordents,
      // coda, segno, bows, staccato and roll.
      TakeDecoration(token, *ShorthandDecoration(c));
      break;
    case '^':
    case '=':
    case '_':
      end = RunEnd(line, at, IsAccidental);
      if (end < line.size() && (IsNoteLetter(line[end]) || IsRestLetter(line[end]))) {
        end = ReadNote(line, at, end, token);
      } else {
        token.kind = TokenKind::kAccidentals;
      }
      break;
    case '<':
    case '>':
      token.kind = TokenKind::kBrokenRhythm;
      end = RunEnd(line, at, IsBrokenMark);
      break;
    case '|':
      // A '|' after a '|' belongs to the bar line before it.
      if (at == 0 || line[at - 1] != '|') end = ReadBarLine(line, at, at, token);
      break;
    case ':':
      if (next == ':') {
        // "::" takes its first colon only: the second may begin a bar line of its own (":::", "::|").
        token.kind = TokenKind::kBarLine;
        token.bar.before = ':';
        token.bar.after = ':';
      } else if (next == '|') {
        end = ReadBarLine(line, at, at + 1, token);
      }
      break;
    case '(':
      if (next == '&') {
        token.kind = TokenKind::kOverlay;
        token.letter = c;
        end = at + 2;
      } else if (next >= '2' && next <= '9') {
        token.kind = TokenKind::kTuplet;
        end = at + 1 + ReadTuplet(line.substr(at + 1), token);
      } else {
        token.kind = TokenKind::kSlur;
        token.letter = c;
      }
      break;
    case ')':
      token.kind = TokenKind::kSlur;
      token.letter = c;
      break;
    case '&':
      token.kind = TokenKind::kOverlay;
      token.letter = next == ')' ? next : c;
      if (next == ')') end = at + 2;
      break;
    case '{':
      token.kind = TokenKind::kGraceOpen;
      break;
    case '}':
      token.kind = TokenKind::kGraceClose;
      break;
    case '-':
      token.kind = TokenKind::kTie;
      break;
    case '\\':
      token.kind = TokenKind::kContinuation;
      break;
    case '%':
      token.kind = TokenKind::kComment;
      end = line.size();
      break;
    case ' ':
    case '\t':
      token.kind = TokenKind::kBlank;
      end = RunEnd(line, at, IsBlank);
      break;
    default:
      if (IsNoteLetter(c) || IsRestLetter(c)) {
        end = ReadNote(line, at, at, token);
      } else {
        end = RunEnd(line, at, [](char x) { return !BeginsToken(x); });
      }
      break;
  }
  token.text = line.substr(at, end - at);
  reader.at = end;
  return true;
}

std::vector<MusicToken> TokenizeMusicLine(std::string_view line) {
  std::vector<MusicToken> tokens;
  MusicLineReader reader{line};
  for (;;) {
    MusicToken token;  // each its own, whatever the reader clears
    if (!ReadMusicToken(reader, token)) return tokens;
    tokens.push_back(token);
  }
}

}  // namespace stavix
