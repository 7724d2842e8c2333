#include "core/nw_page.h"

#include <algorithm>

namespace stavix {

namespace {

struct KindOf {
  std::uint8_t operator()(const NwClef&) const { return kind::kClef; }
  std::uint8_t operator()(const NwKeySignature&) const { return kind::kKeySignature; }
  std::uint8_t operator()(const NwTimeNumber&) const { return kind::kTimeNumber; }
  std::uint8_t operator()(const NwTimeSymbol&) const { return kind::kTimeSymbol; }
  std::uint8_t operator()(const NwBarLine&) const { return kind::kBarLine; }
  std::uint8_t operator()(const NwNote&) const { return kind::kNote; }
  std::uint8_t operator()(const NwAccidental&) const { return kind::kAccidental; }
  std::uint8_t operator()(const NwText&) const { return kind::kText; }
  std::uint8_t operator()(const NwLine&) const { return kind::kLine; }
  std::uint8_t operator()(const NwCurvePoint&) const { return kind::kCurvePoint; }
  std::uint8_t operator()(const NwSymbol&) const { return kind::kSymbol; }
  std::uint8_t operator()(const NwOtherKind& other) const { return other.kind; }
};

}  // namespace

std::uint8_t NwObject::kind() const { return std::visit(KindOf{}, content); }

NwText MakeTextPiece(std::uint8_t style, std::string_view characters) {
  NwText piece;
  piece.style = style;
  piece.length = static_cast<std::uint8_t>(std::min(characters.size(), kTextPieceLength));
  std::copy_n(characters.begin(), piece.length, piece.characters.begin());
  return piece;
}

}  // namespace stavix
