#include "finish/tuplet_marks.h"

#include "core/object_record.h"

namespace stavix {

namespace {

bool IsRest(const ConversionState& state, unsigned index) {
  return ObjectKind(state, index) == kind::kNote && ObjectByte(state, index, offset::kGlyph) == glyph::kRest;
}

// The next note or rest of a tuplet's group after `index`, 0 when there is none.
unsigned NextMember(const ConversionState& state, unsigned index, unsigned count) {
  for (unsigned k = index + 1; k <= count; ++k) {
    if (SideAt(state, k).note || IsRest(state, k)) return k;
  }
  return 0;
}

}  // namespace

void PlaceTupletMark(ConversionState& state, unsigned slot, std::uint8_t n, std::uint8_t notes, unsigned count) {
  const unsigned first = slot + 1;
  unsigned last = first;
  for (unsigned step = 1; step < notes; ++step) {
    unsigned next = NextMember(state, last, count);
    if (next == 0) break;  // fewer notes than the group holds: the last one found ends it
    last = next;
  }
  const auto middle = static_cast<std::uint16_t>(static_cast<std::uint16_t>(ObjectX(state, first) + ObjectX(state, last)) / 2);
  // The mark goes to the stem side of the group's first note; a group that
  // starts with a rest takes the note after it.
  unsigned head = first;
  if (IsRest(state, first)) {
    const unsigned note = NextNote(state, first, count);
    if (note != 0 && note <= last) head = note;
  }
  const bool stem_down = ObjectByte(state, head, offset::kStemDown) == 1;
  const int side = stem_down ? 1 : -1;
  const int height = 7 * ObjectByte(state, head, offset::kValueCode) + 7;
  const auto x = static_cast<std::uint16_t>(middle - 4 * side);
  const auto y = static_cast<std::uint16_t>(ObjectY(state, head) + height * side - (stem_down ? 5 : 0));
  BuildObject(state, slot, x, y, glyph::kPlain, kind::kText,
              ObjectParameters()
                  .Set(offset::kTextStyle, text_style::kOriginRhythm)
                  .Set(offset::kCharacterCount, 1)
                  .Set(offset::kCharacters, static_cast<std::uint8_t>('0' + n % 10)));
}

}  // namespace stavix
