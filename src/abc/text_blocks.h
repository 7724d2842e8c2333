// Text blocks: the lines from %%begintext to %%endtext are text, whatever
// they look like, wherever the block stands (between tunes, in a header, in
// a body). A block left open runs to the end of the input, as abcm2ps reads it.
#pragma once

#include <string_view>

namespace stavix {

// The lines that open and close a text block: after any blanks, a line (its
// first 255 characters) starts with %%begintext or %%endtext.
bool OpensTextBlock(std::string_view line);
bool ClosesTextBlock(std::string_view line);

// True when the line is text of a block, its opening and closing lines
// included; `in_text_block` carries whether a block is open from one line to
// the next.
bool ReadAsText(std::string_view line, bool& in_text_block);

}  // namespace stavix
