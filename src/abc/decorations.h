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
// same character of the line, when the name between them is one ABC knows.
std::optional<Decoration> ReadDecoration(std::string_view line, std::size_t at);

}  // namespace stavix
