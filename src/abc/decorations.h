// Decorations written as !name! or +name+.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace stavix {

struct Decoration {
  std::size_t length;  // characters from the opening '!' or '+' through the closing one
  char prefix_mark;    // what the decoration adds to the text before its note, or 0
};

// The decoration that opens at line[at] ('!' or '+') and closes at the next
// same character of the line. Between two '!' any word without blanks is a
// decoration, known or not; between two '+' only a name ABC knows is one
// (the others are the chords of older files).
std::optional<Decoration> ReadDecoration(std::string_view line, std::size_t at);

// True when line[at] is a '+' that opens a chord of older files, +CEG+: no
// decoration, and another '+' closes it later on the line (outside annotations).
bool OpensOlderChord(std::string_view line, std::size_t at);

}  // namespace stavix
