#include "finish/tuplet_marks.h"

#include "core/object_record.h"

namespace stavix {

void PlaceTupletMark(ConversionState& state, unsigned slot, std::uint8_t n, unsigned count) {
  const unsigned first = slot + 1;
  unsigned last = first;
  for (unsigned step = 1; step < n; ++step) {
    unsigned next = NextNote(state, last, count);
    if (next == 0) break;  // fewer than n notes: the last one found ends the tuplet
    last = next;
  }
  const auto middle = static_cast<std::uint16_t>(static_cast<std::uint16_t>(ObjectX(state, first) + ObjectX(state, last)) / 2);
  const bool stem_down = ObjectByte(state, first, offset::kStemDown) == 1;
  const int side = stem_down ? 1 : -1;
  const int height = 7 * ObjectByte(state, first, offset::kValueCode) + 7;
  const auto x = static_cast<std::uint16_t>(middle - 4 * side);
  const auto y = static_cast<std::uint16_t>(ObjectY(state, first) + height * side - (stem_down ? 5 : 0));
  BuildObject(state, slot, x, y, glyph::kPlain, kind::kText,
              ObjectParameters()
                  .Set(offset::kTextStyle, text_style::kOriginRhythm)
                  .Set(offset::kCharacterCount, 1)
                  .Set(offset::kCharacters, static_cast<std::uint8_t>('0' + n % 10)));
}

}  // namespace stavix
