#include "scan/chords.h"

#include <vector>

#include "core/staff_draft.h"
#include "notes/curves.h"
#include "notes/durations.h"
#include "notes/note_lengths.h"
#include "scan/bar_time.h"
#include "scan/convert_note.h"
#include "scan/note_marks.h"
#include "scan/slurs.h"

namespace stavix {

void OpenChord(StaffModes& modes, char opening, const Text& prefix) {
  modes.chord_mode = 1;
  modes.chord_opening = opening;
  modes.chord_first_note = 0;
  modes.chord_broken_marks.Clear();
  modes.chord_note_marks.Clear();
  for (char c : prefix.view()) {
    if (c == '<' || c == '>') modes.chord_broken_marks.Append(c);
    if (IsNoteMark(c)) modes.chord_note_marks.Append(c);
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

// Where slurs meet the chord of the notes from `first` to before `end`: its
// highest and lowest notes, and the stem the finishing pass gives it (down
// when its notes stand on or above the middle line on average).
struct ChordReach {
  SlurEnd ends;
  bool stem_down = false;
};

ChordReach ChordReachOf(const StaffDraft& draft, unsigned first, unsigned end) {
  ChordReach reach{{first, first}, false};
  int sum = 0;
  int high = 0;
  int low = 0;
  for (unsigned member = first; member < end; ++member) {
    const SideRecord& side = SideAt(draft, member);
    const NwNote* note = FieldsAt<NwNote>(draft, member);
    if (!side.note || !side.chord_member || note == nullptr) continue;
    const int position = note->staff_position;
    sum += position;
    if (member == first || position > high) {
      high = position;
      reach.ends.high = member;
    }
    if (member == first || position < low) {
      low = position;
      reach.ends.low = member;
    }
  }
  reach.stem_down = sum >= 0;
  return reach;
}

// The slurs written around the chord: those opened before its bracket start
// at it, those closed after it end at it.
// A chord tied on into further pieces opens its slurs at the first piece,
// from `first` to before `end`, and closes them at the last, from `last_first`
// to before `last_end`.
void TakeChordSlurs(ConversionState& state, StaffModes& modes, unsigned first, unsigned end, unsigned last_first,
                    unsigned last_end, unsigned slur_opens, unsigned slur_ends, unsigned& counter) {
  if (slur_opens == 0 && slur_ends == 0) return;
  const ChordReach opening = ChordReachOf(state.draft, first, end);
  const unsigned start = opening.stem_down ? opening.ends.high : opening.ends.low;
  OpenSlurs(modes, start, opening.stem_down ? -kCurveBend : kCurveBend, slur_opens);
  CloseSlurs(state, modes, ChordReachOf(state.draft, last_first, last_end).ends, slur_ends, counter);
}

}  // namespace

void CloseChord(ConversionState& state, StaffModes& modes, const MusicToken& bracket, unsigned& counter) {
  modes.chord_mode = 0;
  modes.chord_opening = 0;
  const unsigned first = modes.chord_first_note;
  modes.chord_first_note = 0;
  const unsigned slur_opens = modes.chord_slur_opens;
  modes.chord_slur_opens = 0;
  Text marks = modes.chord_broken_marks;
  modes.chord_broken_marks.Clear();
  const Text note_marks = modes.chord_note_marks;
  modes.chord_note_marks.Clear();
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
  const bool staccato = note_marks.Contains(note_mark::kStaccato);
  MarkedNote marked{state.scan.x_cursor, 0, static_cast<int>(NoteAdvance(chord.value_code, chord.dots)), 0};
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
    if (staccato) note.staccato = true;
    if (marked.index == 0 || ObjectY(state.draft, member) < marked.top_y) {
      marked.index = member;
      marked.top_y = ObjectY(state.draft, member);
    }
    // A blank after the bracket ends the beam, as one after a note does.
    const bool blank_after = side->space_follows || (bracket.note.blank_after && !bracket.in_annotation);
    side->beam_state = ChordBeam(chord, blank_after && !tied);
    if (tied && first_ends_on_beat && side->beam_state == BeamState::kGoesOn) side->beam_state = BeamState::kEnds;
    if ((tied || bracket.note.tie_after) && !side->tie_start) {
      // The tie's curve goes after the chord: the indexes after the note hold its neighbours.
      side->tie_start = 1;
      side->tie_slot = static_cast<std::uint8_t>(counter <= kMaxObjects ? counter : 0);
      counter += 3;
    }
  }
  PlaceNoteMarks(state, note_marks, marked, counter);
  AdvanceCursor(state.scan, chord.value_code, chord.dots);
  unsigned last_first = first;
  unsigned last_end = end;
  // A length no single chord shows: the chord again for each further piece, every note tied on.
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    const Duration value = SingleValue(pieces[k]);
    const bool last = k + 1 == pieces.size();
    if (start) start = Sum(*start, pieces[k]);
    const bool ends_on_beat = start && FallsOnBeat(*start, state.scan.beat);
    last_first = counter;
    for (std::size_t m = 0; m < members.size(); ++m) {
      const unsigned index = PlaceTiedMember(state, members[m], value, counter);
      SideRecord* side = MutableSideAt(state.draft, index);
      const bool space_follows = last ? SideAt(state.draft, members[m]).space_follows != 0 ||
                                            (bracket.note.blank_after && !bracket.in_annotation)
                                      : ends_on_beat;
      if (side != nullptr) side->beam_state = ChordBeam(value, space_follows);
      if (!last || own_ties[m] || bracket.note.tie_after) {
        if (side != nullptr) side->tie_start = 1;
        counter += 3;
      }
    }
    last_end = counter;
    AdvanceCursor(state.scan, value.value_code, value.dots);
  }
  if (!bracket.in_annotation)
    TakeChordSlurs(state, modes, first, end, last_first, last_end, slur_opens, bracket.note.slur_ends, counter);
}

void EndChord(ConversionState& state, unsigned index) {
  unsigned note = PreviousNote(state.draft, index);
  if (note == 0) return;
  const NwNote& fields = *FieldsAt<NwNote>(state.draft, note);
  AdvanceCursor(state.scan, fields.value_code, fields.dots);
}

}  // namespace stavix
