#include "abc/long_lines.h"

#include <cstddef>
#include <string>

#include "core/fatal_error.h"

namespace stavix {

namespace {

// Characters a piece holds before the blank and the backslash that continue it.
constexpr std::size_t kPieceMusic = Text::kCapacity - 2;

// How good a place to end a piece is: after a bar line is best, since the
// bar ends beams and ties carry over it as over a line end.
enum class Cut { kNone, kBetweenNotes, kAtBlank, kAfterBar };

bool IsNoteLetter(char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); }

// Whether music[at] belongs to the bar line or blank before it: a repeat's
// ':', another bar character, an ending's number or bracket ("[1", "[|]").
bool ContinuesBar(std::string_view music, std::size_t at) {
  const char c = music[at];
  if (c == '[') return at + 1 < music.size() && (IsDigit(music[at + 1]) || music[at + 1] == '|');
  return c == ':' || c == '|' || c == ']' || IsDigit(c) || c == '\\';
}

// Whether music[at - 1] ends a note that another may follow at once: its
// letter, octave marks or length, never a tuplet's number ("(3").
bool EndsNote(std::string_view music, std::size_t at) {
  const char c = music[at - 1];
  if (IsNoteLetter(c) || c == '/' || c == ',' || c == '\'') return true;
  if (!IsDigit(c)) return false;
  std::size_t start = at - 1;
  while (start > 0 && (IsDigit(music[start - 1]) || music[start - 1] == ':')) --start;
  return start > 0 && music[start - 1] != '(';
}

// The kind of cut before music[at], for a position outside every group.
Cut CutBefore(std::string_view music, std::size_t at) {
  const char before = music[at - 1];
  const char next = music[at];
  if (before == '|' && !ContinuesBar(music, at) && !IsBlank(next)) return Cut::kAfterBar;
  if (IsBlank(next) && !IsBlank(before)) {
    std::size_t after = at;
    while (after < music.size() && IsBlank(music[after])) ++after;
    if (after < music.size() && !ContinuesBar(music, after)) {
      return before == '|' ? Cut::kAfterBar : Cut::kAtBlank;
    }
  }
  if (IsNoteLetter(next) && EndsNote(music, at)) return Cut::kBetweenNotes;
  return Cut::kNone;
}

}  // namespace

std::vector<Text> SplitMusicLine(std::string_view music) {
  std::vector<Text> pieces;
  while (music.size() > Text::kCapacity) {
    // The best cut within the piece, the latest of its kind.
    std::size_t best_at = 0;
    Cut best = Cut::kNone;
    char group_end = 0;  // the character that closes the group the position is in
    for (std::size_t at = 0; at < music.size() && at <= kPieceMusic; ++at) {
      const char c = music[at];
      if (group_end != 0) {
        if (c == group_end) group_end = 0;
        continue;
      }
      if (at > 0) {
        const Cut cut = CutBefore(music, at);
        if (cut != Cut::kNone && cut >= best) {
          best = cut;
          best_at = at;
        }
      }
      if (c == '"') group_end = '"';
      if (c == '[') group_end = ']';
      if (c == '{') group_end = '}';
      // A decoration, or a chord of older files; a lone mark opens none.
      if ((c == '!' || c == '+') && music.find(c, at + 1) != std::string_view::npos) group_end = c;
    }
    if (best == Cut::kNone) FatalExit("Error - music line too long to read: no bar line, blank or note to end a part.");
    // A blank cut at stays in the piece, ending its beam as it did.
    std::string piece(music.substr(0, best_at));
    pieces.push_back(Text(piece + (IsBlank(music[best_at]) ? " \\" : "\\")));
    music.remove_prefix(best_at);
    while (!music.empty() && IsBlank(music.front())) music.remove_prefix(1);
  }
  pieces.push_back(Text(music));
  return pieces;
}

}  // namespace stavix
