// A fast walk through a collection to the next line that may be an X: line.
#pragma once

#include <cstddef>
#include <string_view>

#include "abc/abc_input.h"

namespace stavix {

// An X: line's 'x' and ':' stand within its first 255 characters: blanks
// before them, however many, are looked at that far only, by every reader
// of X: lines alike.
inline constexpr std::size_t kXLineReach = 255;

// True when the line's first two characters other than blanks, before any
// comment, are 'x' (either case) and ':', within kXLineReach characters.
bool StartsLikeXLine(std::string_view line);

// Moves the reader to the start of the next line (the current one included)
// whose first two characters other than blanks are 'x' or 'X' and ':', within
// kXLineReach characters, outside text blocks (see text_blocks.h):
// the reader stands at a line start outside a block. False when the input
// ends first.
//
// Only the letter x, the '%' that may open or close a text block, the
// Ctrl-Z that ends the input and the blanks and line end right before a
// candidate are looked at, so the walk costs little more than one read of
// the file.
bool SeekNextXLine(AbcReader& reader);

}  // namespace stavix
