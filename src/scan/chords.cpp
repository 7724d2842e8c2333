#include "scan/chords.h"

#include <vector>

#include "core/staff_draft.h"
#include "notes/durations.h"
#include "notes/note_lengths.h"
#include "scan/bar_time.h"
#include "scan/convert_note.h"

namespace stavix {

void OpenChord(StaffModes& modes, char opening, const Text& prefix) {
  modes.chord_mode = 1;
  modes.chord_opening = opening;
  modes.chord_first_note = 0;
  modes.chord_broken_marks.Clear();
  for (char c : prefix.view()) {
    if (c == '<' || c == '>') modes.chord_broken_marks.Append(c);
  }
}

namespace {

// Places a note of the chord's first piece again at the x cursor, as a tied
// note of the next piece of `value`; returns its index.
unsigned PlaceTiedMember(ConversionState& state, unsigned member, Duration value, unsigned& counter) {
  const unsigned index = counter++;
  NwObject object = ObjectAt(state.draft, member);
  object.x = state.scan.x_cursor;
  if (NwNote* note = object.As<NwNote>()) {
    note->value_code = value.value_code;
    note->dots = value.dots;
    note->staccato = false;
  }
  PlaceObject(state.draft, index, object);
  if (SideRecord* side = MutableSideAt(state.draft, index)) {
    side->note = 1;
    side->chord_member = 1;
    side->tied_on = 1;
  }
  return index;
}

BeamState ChordBeam(Duration value, bool space_follows) {
  if (value.value_code <= 3) return BeamState::kNone;
  return space_follows ? BeamState::kEnds : BeamState::kGoesOn;
}

}  // namespace

void CloseChord(ConversionState& state, StaffModes& modes, const MusicToken& bracket, unsigned& counter) {
  modes.chord_mode = 0;
  modes.chord_opening = 0;
  const unsigned first = modes.chord_first_note;
  modes.chord_first_note = 0;
  Text marks = modes.chord_broken_marks;
  modes.chord_broken_marks.Clear();
  if (first == 0) {
    EndChord(state, counter);
    return;
  }
  const BrokenRhythm broken = ReadBrokenRhythm(marks, bracket.note.broken);
  const Fraction length = BrokenLength(WrittenLength(modes.chord_first_fraction, bracket.note.length), broken);
  std::optional<Fraction> start = PieceStart(state.scan, modes);
  const std::vector<Fraction> pieces = NotePieces(state.scan, length, start);
  const unsigned end = counter;
  std::vector<unsigned> members;
  for (unsigned member = first; member < end; ++member) {
    const SideRecord& side = SideAt(state.draft, member);
    if (side.note && side.chord_member) members.push_back(member);
  }
  WidenTupletMark(state.draft, modes, members.size() * (pieces.size() - 1));
  PassTime(state.scan, modes, length);
  const Duration chord =
      pieces.size() == 1
          ? LengthToValueCode(ScaledLength(modes.chord_first_length, bracket.note.length) * BrokenFactor(broken))
          : SingleValue(pieces.front());
  const bool tied = pieces.size() > 1;
  if (start) start = Sum(*start, pieces.front());
  const bool first_ends_on_beat = tied && start && FallsOnBeat(*start, state.scan.beat);
  // Whether each member has a tie of its own, written in the chord.
  std::vector<bool> own_ties;
  for (unsigned member : members) {
    SideRecord* side = MutableSideAt(state.draft, member);
    own_ties.push_back(side->tie_start != 0);
    NwNote& note = *MutableFieldsAt<NwNote>(state.draft, member);
    note.value_code = chord.value_code;
    note.dots = chord.dots;
    side->beam_state = ChordBeam(chord, side->space_follows && !tied);
    if (tied && first_ends_on_beat && side->beam_state == BeamState::kGoesOn) side->beam_state = BeamState::kEnds;
    if ((tied || bracket.note.tie_after) && !side->tie_start) {
      // The tie's curve goes after the chord: the indexes after the note hold its neighbours.
      side->tie_start = 1;
      side->tie_slot = static_cast<std::uint8_t>(counter <= kMaxObjects ? counter : 0);
      counter += 3;
    }
  }
  AdvanceCursor(state.scan, chord.value_code, chord.dots);
  // A length no single chord shows: the chord again for each further piece, every note tied on.
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const Duration value = SingleValue(pieces[k]);
    const bool last = k + 1 == pieces.size();
    if (start) start = Sum(*start, pieces[k]);
    const bool ends_on_beat = start && FallsOnBeat(*start, state.scan.beat);
    for (std::size_t m = 0; m < members.size(); ++m) {
      const unsigned index = PlaceTiedMember(state, members[m], value, counter);
      SideRecord* side = MutableSideAt(state.draft, index);
      const bool space_follows = last ? SideAt(state.draft, members[m]).space_follows != 0 : ends_on_beat;
      if (side != nullptr) side->beam_state = ChordBeam(value, space_follows);
      if (!last || own_ties[m] || bracket.note.tie_after) {
        if (side != nullptr) side->tie_start = 1;
        counter += 3;
      }
    }
    AdvanceCursor(state.scan, value.value_code, value.dots);
  }
}

void EndChord(ConversionState& state, unsigned index) {
  unsigned note = PreviousNote(state.draft, index);
  if (note == 0) return;
  const NwNote& fields = *FieldsAt<NwNote>(state.draft, note);
  AdvanceCursor(state.scan, fields.value_code, fields.dots);
}

}  // namespace stavix
