/*
 * Cuts a text into pieces of limited length and places them side by side at consecutive indexes,
 * leaving `counter` after the last.
 */
#include "notes/text_pieces.h"

#include <algorithm>

namespace stavix {

void SplitText(StaffDraft& draft, unsigned& counter, const Text& text, TextPlacement placement) {
  std::size_t position = 0;
  std::uint16_t x = placement.x;
  std::size_t count;
  do {
    count = std::min(kTextPieceLength, text.size() > position ? text.size() - position : 0);
    PlaceObject(draft, counter,
                MakeObject(x, placement.y, glyph::kPlain,
                           MakeTextPiece(placement.style, text.view().substr(std::min(position, text.size()), count))));
    if (placement.fixed) SetFixedFlag(draft, counter);
    if (SideRecord* side = MutableSideAt(draft, counter); side != nullptr && placement.place != text_place::kNone) {
      // Only the first piece carries the place itself.
      side->text_place = position == 0 ? placement.place : text_place::kContinued;
    }
    position += kTextPieceLength;
    x = static_cast<std::uint16_t>(x + placement.units_per_character * static_cast<int>(count));
    ++counter;
  } while (count == kTextPieceLength);
}

}  // namespace stavix
