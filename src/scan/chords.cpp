#include "scan/chords.h"

#include "core/staff_draft.h"
#include "notes/durations.h"
#include "scan/convert_note.h"
#include "scan/note_marks.h"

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

void CloseChord(ConversionState& state, StaffModes& modes, const MusicToken& bracket, unsigned& counter) {
  modes.chord_mode = 0;
  modes.chord_opening = 0;
  const unsigned first = modes.chord_first_note;
  modes.chord_first_note = 0;
  Text marks = modes.chord_broken_marks;
  modes.chord_broken_marks.Clear();
  const Text note_marks = modes.chord_note_marks;
  modes.chord_note_marks.Clear();
  if (first == 0) {
    EndChord(state, counter);
    return;
  }
  const BrokenRhythm broken = ReadBrokenRhythm(marks, bracket.note.broken);
  const Duration chord =
      ApplyBrokenRhythm(LengthToValueCode(ScaledLength(modes.chord_first_length, bracket.note.length)), broken);
  const unsigned end = counter;
  const bool staccato = note_marks.Contains(note_mark::kStaccato);
  MarkedNote marked{state.scan.x_cursor, 0, static_cast<int>(NoteAdvance(chord.value_code, chord.dots)), 0};
  for (unsigned member = first; member < end; ++member) {
    SideRecord* side = MutableSideAt(state.draft, member);
    if (side == nullptr || !side->note || !side->chord_member) continue;
    NwNote& note = *MutableFieldsAt<NwNote>(state.draft, member);
    note.value_code = chord.value_code;
    note.dots = chord.dots;
    if (staccato) note.staccato = true;
    if (marked.index == 0 || ObjectY(state.draft, member) < marked.top_y) {
      marked.index = member;
      marked.top_y = ObjectY(state.draft, member);
    }
    side->beam_state = chord.value_code <= 3 ? BeamState::kNone
                       : side->space_follows ? BeamState::kEnds
                                             : BeamState::kGoesOn;
    if (bracket.note.tie_after && !side->tie_start) {
      // The tie's curve goes after the chord: the indexes after the note hold its neighbours.
      side->tie_start = 1;
      side->tie_slot = static_cast<std::uint8_t>(counter <= kMaxObjects ? counter : 0);
      counter += 3;
    }
  }
  PlaceNoteMarks(state, note_marks, marked, counter);
  AdvanceCursor(state.scan, chord.value_code, chord.dots);
}

void EndChord(ConversionState& state, unsigned index) {
  unsigned note = PreviousNote(state.draft, index);
  if (note == 0) return;
  const NwNote& fields = *FieldsAt<NwNote>(state.draft, note);
  AdvanceCursor(state.scan, fields.value_code, fields.dots);
}

}  // namespace stavix
