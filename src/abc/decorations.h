// Decorations written as !name! or +name+.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace stavix {

// Where the written form of a mark stands: above the staff (trill, D.C.,
// Fine) or under it (dynamics, cresc.).
enum class MarkPlace : std::uint8_t { kNone, kAbove, kBelow };

// The marks a decoration puts before its note, one character each, as the
// scan collects them: ABC's one-character form where it has one.
namespace note_mark {
inline constexpr char kStaccato = '.';
inline constexpr char kRoll = '~';
inline constexpr char kUpBow = 'u';
inline constexpr char kDownBow = 'v';
inline constexpr char kFermata = 'H';
inline constexpr char kAccent = 'L';
inline constexpr char kLowerMordent = 'M';
inline constexpr char kUpperMordent = 'P';
inline constexpr char kTenuto = '-';
inline constexpr char kTurn = '$';
inline constexpr char kBreath = ',';
}  // namespace note_mark

// Whether a character of the text before a note is one of the marks above.
bool IsNoteMark(char c);

struct Decoration {
  std::size_t length;  // characters from the opening '!' or '+' through the closing one, 1 for a shorthand
  char prefix_mark;    // what the decoration adds to the text before its note, or 0
  // A mark the page has no glyph for, shown as its written form: "tr", "D.C.", "p".
  std::string_view text = {};
  MarkPlace place = MarkPlace::kNone;
};

// The trill of the one-letter form T, shown as "tr" above its note.
inline constexpr std::string_view kTrillText = "tr";

// The decoration of one of ABC's one-character shorthands (T, H, L, M, O,
// P, S, u, v, '.', '~'), as its !name! form reads; none for other characters.
std::optional<Decoration> ShorthandDecoration(char c);

// The decoration that opens at line[at] ('!' or '+') and closes at the next
// same character of the line. Between two '!' any word without blanks is a
// decoration, known or not; between two '+' only a name ABC knows is one
// (the others are the chords of older files).
std::optional<Decoration> ReadDecoration(std::string_view line, std::size_t at);

// True when line[at] is a '+' that opens a chord of older files, +CEG+: no
// decoration, and another '+' closes it later on the line (outside annotations).
bool OpensOlderChord(std::string_view line, std::size_t at);

}  // namespace stavix
