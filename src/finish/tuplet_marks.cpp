#include "finish/tuplet_marks.h"

#include <algorithm>

#include "core/staff_draft.h"

namespace stavix {

namespace {

bool IsRest(const StaffDraft& draft, unsigned index) { return ObjectAt(draft, index).IsRest(); }

// The next note or rest of a tuplet's group after `index`, 0 when there is none.
unsigned NextMember(const StaffDraft& draft, unsigned index, unsigned count) {
  for (unsigned k = index + 1; k <= count; ++k) {
    if (SideAt(draft, k).note || IsRest(draft, k)) return k;
  }
  return 0;
}

// The fields of the note or rest at `index`; a note with none set where there is none.
NwNote NoteAt(const StaffDraft& draft, unsigned index) {
  const NwNote* note = FieldsAt<NwNote>(draft, index);
  return note != nullptr ? *note : NwNote{};
}

// How far a stem reaches up from its note head, how far a head reaches, and
// how far the mark keeps from the notes and from the staff's top line.
constexpr int kStemReach = 20;
constexpr int kHeadReach = 4;
constexpr int kMarkGap = 2;

// Whether notes of the group are joined by a beam.
bool Beamed(const StaffDraft& draft, unsigned first, unsigned last) {
  for (unsigned k = first; k <= last; ++k) {
    if (!SideAt(draft, k).note) continue;
    const unsigned next = NoteAt(draft, k).next_beam;
    if (next > k && next <= last) return true;
  }
  return false;
}

// The y of the mark over an unbeamed group: above its notes and their stems
// and above the staff, as engravers set it (over the middle of the group it
// would otherwise stand on a stem).
int UnbeamedMarkY(const StaffDraft& draft, int baseline, unsigned first, unsigned last) {
  int top = baseline - page::kStaffHalfHeight;
  for (unsigned k = first; k <= last; ++k) {
    if (!SideAt(draft, k).note) continue;
    top = std::min(top, SignedY(draft, k) - (NoteAt(draft, k).stem_down ? kHeadReach : kStemReach));
  }
  return top - kMarkGap - TextRoomOf(text_style::kOriginRhythm).height;
}

}  // namespace

void PlaceTupletMark(StaffDraft& draft, std::uint16_t baseline, unsigned slot, std::uint8_t n, std::uint8_t notes,
                     unsigned count) {
  const unsigned first = slot + 1;
  unsigned last = first;
  for (unsigned step = 1; step < notes; ++step) {
    unsigned next = NextMember(draft, last, count);
    if (next == 0) break;  // fewer notes than the group holds: the last one found ends it
    last = next;
  }
  const auto middle =
      static_cast<std::uint16_t>(static_cast<std::uint16_t>(ObjectX(draft, first) + ObjectX(draft, last)) / 2);
  // The mark goes to the stem side of the group's first note; a group that
  // starts with a rest takes the note after it.
  unsigned head = first;
  if (IsRest(draft, first)) {
    const unsigned note = NextNote(draft, first, count);
    if (note != 0 && note <= last) head = note;
  }
  const NwNote head_note = NoteAt(draft, head);
  const bool stem_down = head_note.stem_down;
  const int side = stem_down ? 1 : -1;
  const int height = 7 * head_note.value_code + 7;
  auto x = static_cast<std::uint16_t>(middle - 4 * side);
  auto y = static_cast<std::uint16_t>(ObjectY(draft, head) + height * side - (stem_down ? 5 : 0));
  if (!Beamed(draft, first, last)) {
    x = middle;
    y = static_cast<std::uint16_t>(UnbeamedMarkY(draft, baseline, first, last));
  }
  const char number[] = {static_cast<char>('0' + n % 10)};
  PlaceObject(draft, slot, MakeObject(x, y, glyph::kPlain, MakeTextPiece(text_style::kOriginRhythm, {number, 1})));
}

}  // namespace stavix
