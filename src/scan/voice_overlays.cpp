#include "scan/voice_overlays.h"

#include <algorithm>

#include "core/text_utilities.h"

namespace stavix {

namespace {

// The fields of the voice's music that its overlays take too: they change
// the key, the meter or the unit length of the whole staff, or say whose
// music follows.
bool EveryLayerTakes(char field_letter) {
  const char letter = UpperCaseLetter(field_letter);
  return letter == 'K' || letter == 'M' || letter == 'L' || letter == 'V';
}

}  // namespace

OverlayStep StepOverlay(OverlayReading& reading, const MusicToken& token, unsigned shown) {
  switch (token.kind) {
    case TokenKind::kOverlay:
      if (token.letter == '(') {
        // The voice goes on; its overlays start from here.
        reading.spanning = true;
        return {false, true};
      }
      if (token.letter == ')') {
        reading.spanning = false;
        reading.layer = 0;
        return {};
      }
      ++reading.layer;
      reading.layers = std::max(reading.layers, reading.layer);
      return {};
    case TokenKind::kBarLine:
    case TokenKind::kInvisibleBar:
      if (reading.spanning) return {reading.layer == shown, reading.layer == shown};
      // The bar line ends the bar's overlays; every layer shows it.
      reading.layer = 0;
      return {true, true};
    case TokenKind::kInlineField:
      if (reading.layer == 0 && EveryLayerTakes(token.letter)) return {true, false};
      break;
    default:
      break;
  }
  return {reading.layer == shown, false};
}

std::optional<NoteLength> FillingRest(std::optional<Fraction> time, std::optional<Fraction> voice_time, Fraction unit) {
  if (!time || !voice_time || !Less(*time, *voice_time)) return std::nullopt;
  const std::optional<Fraction> left = Sum(*voice_time, Fraction{-time->numerator, time->denominator});
  if (!left) return std::nullopt;
  const std::optional<Fraction> units = Product(*left, Fraction{unit.denominator, unit.numerator});
  if (!units || units->numerator > 0xFFFF || units->denominator > 0xFFFF) return std::nullopt;
  return NoteLength{static_cast<unsigned>(units->numerator), static_cast<unsigned>(units->denominator)};
}

}  // namespace stavix
