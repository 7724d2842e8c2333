// The tokens of a music line: its notes, rests, chord brackets, bar lines,
// tuplets, grace groups, marks, annotations and inline fields, each with the
// column it starts at and what is written in it, in the order the staff
// takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "abc/decorations.h"

namespace stavix {

enum class TokenKind : std::uint8_t {
  kNote,          // a note letter with its accidentals before it and what follows it
  kRest,          // z or Z, with what follows it as a note has
  kChordOpen,     // '[', or the '+' that opens a chord of older files
  kChordClose,    // ']', or the '+' that closes an older chord, with what follows it as a note has
  kBarLine,       // a bar line with its neighbours: | || :| |: [| |] :|: :|2 |1 ...; or ::
  kInvisibleBar,  // [|]
  kEnding,        // [1, [2, [1,3: the number of an ending written apart from its bar line
  kTuplet,        // (p, (p:q:r, (p::r, (p:q
  kGraceOpen,     // {
  kGraceClose,    // }
  kDecoration,    // !name!, +name+, or one of ABC's shorthands T H L M O P S . ~ u v
  kAnnotation,    // "text"
  kInlineField,   // [K:D], [V:2], ...
  kTie,           // -
  kSlur,          // '(' that opens a slur; a ')' written apart from a note
  kBrokenRhythm,  // < or > written apart from a note
  kAccidentals,   // ^ = _ written apart from their note (a mark or slur between them)
  kBlank,         // spaces and tabs
  kContinuation,  // a backslash
  kComment,       // '%' to the end of the line
  kOverlay,       // a voice overlay's mark: '&', or "(&" and "&)" around an overlay over several bars
  kOther,         // characters the staff reads over: digits, y, ...
};

// The broken-rhythm marks written among some characters: which of '<', '>',
// "<<" and ">>" stand there.
struct BrokenMarks {
  bool less = false;
  bool greater = false;
  bool double_less = false;
  bool double_greater = false;
};

// The length written after a note: the fraction of the unit note length that
// its slashes and digits give. A zero in either part (nothing written, or a
// length naming no fraction) leaves the note the unit length.
struct NoteLength {
  unsigned numerator = 0;
  unsigned denominator = 0;
};

// What a note, a rest or a chord's closing bracket writes around it.
struct NoteWriting {
  std::string_view accidentals;    // ^ = _ right before the letter
  std::string_view marks_to_next;  // the broken rhythm it ends with, which the next note reads too
  NoteLength length;
  int octave = 0;              // 7 steps up for each ', down for each , right after the letter
  BrokenMarks broken;          // broken rhythm written after it, for its own length
  std::uint8_t slur_ends = 0;  // the ')' that follow it: the slurs that end at it
  // A blank follows it, or its tie's dash: the beam ends at it.
  bool blank_after = false;
  bool tie_after = false;  // a '-' follows it, blanks between or not
};

// A bar line's neighbours: the ':' or '[' before its '|' (0 for none), and
// the '|', ':' or ']' after it, or the digit of the ending it opens (0 for
// none); "::" is a bar line with a ':' on either side. With the number of
// the ending it opens, or of an ending written apart from a bar line.
struct BarWriting {
  char before = 0;
  char after = 0;
  std::string_view ending;  // "2", "1,3", "1-3"
};

// A tuplet (p:q:r): p notes in the time of q over the next r; 0 where not written.
struct TupletWriting {
  std::uint8_t p = 0;
  std::uint8_t q = 0;
  std::uint8_t r = 0;
};

struct DecorationWriting {
  char mark = 0;           // the mark it puts before its note (note_mark::): . ~ u v H L M P ...
  std::string_view shown;  // what the page shows of it as text: "tr", "D.C.", "p"
  MarkPlace place = MarkPlace::kNone;
};

struct AnnotationWriting {
  std::string_view text;     // between the quotes
  bool closed = true;        // closed on the line
  bool blank_after = false;  // a blank follows its closing quote
};

// Each kind of token fills the fields of its own; the others keep their
// defaults. (Grouped, a token is cleared by a few stores.)
struct MusicToken {
  TokenKind kind = TokenKind::kOther;
  std::size_t column = 0;  // where it starts in the line
  std::string_view text;   // the characters it takes
  // A note's or rest's letter; a chord's bracket ('[', ']' or '+'); a slur's
  // parenthesis; an inline field's field letter; an overlay's mark: '&', or
  // the parenthesis of "(&" and "&)".
  char letter = 0;
  // A chord bracket inside an annotation: it still opens or closes the chord.
  bool in_annotation = false;
  NoteWriting note;  // a note, a rest, a chord's closing bracket
  BarWriting bar;    // a bar line, an ending
  TupletWriting tuplet;
  DecorationWriting decoration;
  AnnotationWriting annotation;
  std::string_view field;  // an inline field as written between its brackets: "K:D"
};

// Reads the tokens of one line in turn. The scan of a staff says what the
// line's music stands in: an older chord left open by the line before, the
// music of another voice.
struct MusicLineReader {
  std::string_view line;
  std::size_t at = 0;  // where the next token starts
  // A chord of older files (+CEG+) is open: the next '+' closes it.
  bool older_chord_open = false;
  // The music read is another voice's: only the voice fields ([V:...]) in it
  // are tokens, wherever they stand.
  bool other_voice = false;
  // Within an annotation whose text starts here: its brackets come as tokens
  // before the annotation itself, which takes effect where it closes.
  std::size_t annotation_start = 0;
  bool in_annotation = false;
};

// The next token of the line; false at its end. Every byte is read (any
// input is a line), each token takes at least one character but the
// brackets of an annotation, which are within it.
bool ReadMusicToken(MusicLineReader& reader, MusicToken& token);

// The tokens of a whole line, read as the music of the voice converted.
std::vector<MusicToken> TokenizeMusicLine(std::string_view line);

// Which broken-rhythm marks stand among the characters.
BrokenMarks BrokenMarksIn(std::string_view text);

// The length that the slashes and digits 1 to 9 of the text give, in their
// order; the first ten of them count.
NoteLength ReadNoteLength(std::string_view text);

}  // namespace stavix
