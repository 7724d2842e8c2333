#include "finish/tuplet_marks.h"

#include <algorithm>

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

// How far a stem reaches up from its note head, how far a head reaches, and
// how far the mark keeps from the notes and from the staff's top line.
constexpr int kStemReach = 20;
constexpr int kHeadReach = 4;
constexpr int kStaffHalfHeight = 12;
constexpr int kMarkGap = 2;

// Whether notes of the group are joined by a beam.
bool Beamed(const ConversionState& state, unsigned first, unsigned last) {
  for (unsigned k = first; k <= last; ++k) {
    if (!SideAt(state, k).note) continue;
    const unsigned next = ObjectByte(state, k, offset::kNextBeam);
    if (next > k && next <= last) return true;
  }
  return false;
}

// The y of the mark over an unbeamed group: above its notes and their stems
// and above the staff, as engravers set it (over the middle of the group it
// would otherwise stand on a stem).
int UnbeamedMarkY(const ConversionState& state, unsigned first, unsigned last) {
  int top = StaffBaseline(state) - kStaffHalfHeight;
  for (unsigned k = first; k <= last; ++k) {
    if (!SideAt(state, k).note) continue;
    const int y = static_cast<std::int16_t>(ObjectY(state, k));
    top = std::min(top, y - (ObjectByte(state, k, offset::kStemDown) == 1 ? kHeadReach : kStemReach));
  }
  return top - kMarkGap - TextRoomOf(text_style::kOriginRhythm).height;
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
  auto x = static_cast<std::uint16_t>(middle - 4 * side);
  auto y = static_cast<std::uint16_t>(ObjectY(state, head) + height * side - (stem_down ? 5 : 0));
  if (!Beamed(state, first, last)) {
    x = middle;
    y = static_cast<std::uint16_t>(UnbeamedMarkY(state, first, last));
  }
  BuildObject(state, slot, x, y, glyph::kPlain, kind::kText,
              ObjectParameters()
                  .Set(offset::kTextStyle, text_style::kOriginRhythm)
                  .Set(offset::kCharacterCount, 1)
                  .Set(offset::kCharacters, static_cast<std::uint8_t>('0' + n % 10)));
}

}  // namespace stavix
