#include "finish/finish_staff.h"

#include <array>
#include <span>

#include "core/page_reading.h"
#include "core/staff_draft.h"
#include "finish/accidental_columns.h"
#include "finish/justify.h"
#include "finish/overlay_bars.h"
#include "finish/text_placement.h"
#include "finish/tuplet_marks.h"
#include "notes/curves.h"

namespace stavix {

namespace {

std::int8_t StaffPosition(const StaffDraft& draft, unsigned index) {
  const NwNote* note = FieldsAt<NwNote>(draft, index);
  return note != nullptr ? note->staff_position : 0;
}

// The next note after `start` that stands at another x: a note of the same
// chord is no note the tie can go to.
unsigned NextNoteElsewhere(const StaffDraft& draft, unsigned start, unsigned count) {
  unsigned note = NextNote(draft, start, count);
  if (!SideAt(draft, start).chord_member) return note;
  while (note != 0 && ObjectX(draft, note) == ObjectX(draft, start)) note = NextNote(draft, note, count);
  return note;
}

// Where the tie that starts at `start` ends: the next note, or in a chord
// there the note of the same staff position; without a next note the last
// object, and a slot still waiting for a tie's curve makes it end on itself.
unsigned TieEnd(const StaffDraft& draft, unsigned start, unsigned count) {
  if (unsigned note = NextNoteElsewhere(draft, start, count); note != 0) {
    for (unsigned member = note; member != 0 && ObjectX(draft, member) == ObjectX(draft, note);
         member = NextNote(draft, member, count)) {
      if (StaffPosition(draft, member) == StaffPosition(draft, start)) return member;
    }
    return note;
  }
  const unsigned last = LastMusicObject(draft, count);
  for (unsigned tie = 1; tie <= last; ++tie) {
    const SideRecord& side = SideAt(draft, tie);
    const unsigned slot = side.tie_slot != 0 ? side.tie_slot : tie + 1;
    if (side.tie_start && last >= slot && last <= slot + 2) return start;
  }
  return last;
}

void PlaceTies(StaffDraft& draft, unsigned first, unsigned count) {
  for (unsigned j = first; j <= count; ++j) {
    const SideRecord& side = SideAt(draft, j);
    if (!side.tie_start) continue;
    unsigned slot = side.tie_slot != 0 ? side.tie_slot : j + 1;
    PlaceCurve(draft, j, TieEnd(draft, j, count), slot);
  }
}

// Gives the note heads of one chord a common stem and value; only the note at
// the far end of the stem carries the chord's flags and beam.
void SettleChord(StaffDraft& draft, std::span<const unsigned> members) {
  int sum = 0;
  unsigned high = members.front();
  unsigned low = members.front();
  for (unsigned m : members) {
    sum += StaffPosition(draft, m);
    if (StaffPosition(draft, m) > StaffPosition(draft, high)) high = m;
    if (StaffPosition(draft, m) < StaffPosition(draft, low)) low = m;
  }
  const bool stem_down = sum >= 0;
  const BeamState last_state = SideAt(draft, members.back()).beam_state;
  const std::uint8_t value = FieldsAt<NwNote>(draft, high)->value_code;
  const std::uint8_t member_value = value <= 2 ? value : 3;
  for (unsigned m : members) {
    NwNote& note = *MutableFieldsAt<NwNote>(draft, m);
    note.value_code = member_value;
    note.stem_down = stem_down;
    MutableSideAt(draft, m)->beam_state = BeamState::kNone;
  }
  const unsigned carrier = stem_down ? low : high;
  MutableFieldsAt<NwNote>(draft, carrier)->value_code = value;
  // A staccato chord shows one dot, at the head across from the stem's end.
  bool staccato = false;
  for (unsigned m : members) staccato = staccato || FieldsAt<NwNote>(draft, m)->staccato;
  if (staccato) {
    for (unsigned m : members) MutableFieldsAt<NwNote>(draft, m)->staccato = m == (stem_down ? high : low);
  }
  // What ends the beam after the chord (a blank, a bar line) has ended it at
  // the chord's last note.
  if (value > 3) {
    MutableSideAt(draft, carrier)->beam_state = last_state == BeamState::kEnds ? BeamState::kEnds : BeamState::kGoesOn;
  }
}

void SettleChords(StaffDraft& draft, unsigned first, unsigned count) {
  if (first > count || count > kMaxObjects) return;
  const std::span<const NwObject> music(draft.objects.data() + first, count - first + 1);
  ForEachChord(music, first, [&](std::span<const unsigned> heads) {
    if (heads.size() >= 2) SettleChord(draft, heads);
  });
}

// The previous note that stands at another x: of a chord, the note before it.
unsigned PreviousNoteElsewhere(const StaffDraft& draft, unsigned start) {
  unsigned note = PreviousNote(draft, start);
  if (!SideAt(draft, start).chord_member) return note;
  while (note != 0 && ObjectX(draft, note) == ObjectX(draft, start)) note = PreviousNote(draft, note);
  return note;
}

// The note of the chord at `note` that takes part in beams (the one at the
// far end of its stem), found from `note` on in index order by `step`; `note`
// itself when it stands in no chord or no note of its chord takes part.
template <typename Step>
unsigned BeamCarrier(const StaffDraft& draft, unsigned note, Step step) {
  if (note == 0 || !SideAt(draft, note).chord_member) return note;
  for (unsigned member = note;
       member != 0 && ObjectX(draft, member) == ObjectX(draft, note) && SideAt(draft, member).chord_member;
       member = step(member)) {
    if (SideAt(draft, member).beam_state != BeamState::kNone) return member;
  }
  return note;
}

// Links each beamable note to the notes or chords beamed with it, the
// chords by the notes that carry their beams.
void LinkBeams(StaffDraft& draft, unsigned count) {
  const auto forward = [&](unsigned k) { return NextNote(draft, k, count); };
  const auto backward = [&](unsigned k) { return PreviousNote(draft, k); };
  for (unsigned i = 1; i <= count; ++i) {
    const BeamState beam = SideAt(draft, i).beam_state;
    if (beam == BeamState::kNone) continue;
    NwNote* note = MutableFieldsAt<NwNote>(draft, i);
    if (note == nullptr) continue;
    const unsigned next = BeamCarrier(draft, NextNoteElsewhere(draft, i, count), forward);
    if (beam == BeamState::kGoesOn && next != 0 && SideAt(draft, next).beam_state != BeamState::kNone) {
      note->next_beam = static_cast<ObjectIndex>(next);
      NwNote* next_note = MutableFieldsAt<NwNote>(draft, next);
      if (!SideAt(draft, next).chord_member && next_note != nullptr) next_note->stem_down = note->stem_down;
    }
    const unsigned previous = BeamCarrier(draft, PreviousNoteElsewhere(draft, i), backward);
    if (previous != 0 && SideAt(draft, previous).beam_state == BeamState::kGoesOn) {
      note->previous_beam = static_cast<ObjectIndex>(previous);
    }
  }
}

void PlaceTupletMarks(StaffDraft& draft, std::uint16_t baseline, unsigned first, unsigned count) {
  for (unsigned j = first; j <= count; ++j) {
    const SideRecord& side = SideAt(draft, j);
    if (side.tuplet_count > 0) PlaceTupletMark(draft, baseline, j - 1, side.tuplet_count, side.tuplet_notes, count);
  }
}

}  // namespace

void FinishStaff(StaffDraft& draft, const StaffPlace& place, unsigned count) {
  const unsigned first = FirstMusicObject(draft, count);
  PlaceTies(draft, first, count);
  if (place.bars_above) {
    AlignToBars(draft, first, count, *place.bars_above);
  } else {
    JustifyStaff(draft, place.last, first, count);
  }
  SettleChords(draft, first, count);
  SetAccidentalColumns(draft, count);
  LinkBeams(draft, count);
  if (place.bars_above) {
    draft.end_x = place.bars_above->end_x;
  } else {
    ShortenStaff(draft, place.last, count);
  }
  PlaceTupletMarks(draft, place.baseline, first, count);
  PlaceCarriedTexts(draft, place.baseline, count);
}

}  // namespace stavix
