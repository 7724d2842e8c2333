/*
 * Sorts lines into block text and the rest by prefix tests; the caller holds the state, so lines
 * must come in order.
 */
#include "abc/text_blocks.h"

#include "core/text_utilities.h"

namespace stavix {

bool OpensTextBlock(std::string_view line) { return TrimBlanks(Text(line)).view().starts_with("%%begintext"); }

bool ClosesTextBlock(std::string_view line) { return TrimBlanks(Text(line)).view().starts_with("%%endtext"); }

bool ReadAsText(std::string_view line, bool& in_text_block) {
  if (in_text_block) {
    // Blocks do not nest: a second %%begintext in here is plain text, and the first %%endtext
    // closes the block.
    in_text_block = !ClosesTextBlock(line);
    return true;
  }
  in_text_block = OpensTextBlock(line);
  return in_text_block;
}

}  // namespace stavix
