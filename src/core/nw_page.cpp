/*
 * Cuts a text to its first 12 characters and copies them into a piece whose remaining places stay
 * zero.
 */
#include "core/nw_page.h"

#include <algorithm>

namespace stavix {

NwText MakeTextPiece(std::uint8_t style, std::string_view characters) {
  NwText piece;
  piece.style = style;
  piece.length = static_cast<std::uint8_t>(std::min(characters.size(), kTextPieceLength));
  std::copy_n(characters.begin(), piece.length, piece.characters.begin());
  return piece;
}

}  // namespace stavix
