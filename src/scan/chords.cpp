#include "scan/chords.h"

#include "core/staff_draft.h"
#include "notes/durations.h"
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
  const Duration chord =
      ApplyBrokenRhythm(LengthToValueCode(ScaledLength(modes.chord_first_length, bracket.note.length)), broken);
  const unsigned end = counter;
  for (unsigned member = first; member < end; ++member) {
    SideRecord* side = MutableSideAt(state.draft, member);
    if (side == nullptr || !side->note || !side->chord_member) continue;
    NwNote& note = *MutableFieldsAt<NwNote>(state.draft, member);
    note.value_code = chord.value_code;
    note.dots = chord.dots;
    // A blank after the bracket ends the beam, as one after a note does.
    const bool blank_after = side->space_follows || (bracket.note.blank_after && !bracket.in_annotation);
    side->beam_state = chord.value_code <= 3 ? BeamState::kNone : blank_after ? BeamState::kEnds : BeamState::kGoesOn;
    if (bracket.note.tie_after && !side->tie_start) {
      // The tie's curve goes after the chord: the indexes after the note hold its neighbours.
      side->tie_start = 1;
      side->tie_slot = static_cast<std::uint8_t>(counter <= kMaxObjects ? counter : 0);
      counter += 3;
    }
  }
  AdvanceCursor(state.scan, chord.value_code, chord.dots);
}

void EndChord(ConversionState& state, unsigned index) {
  unsigned note = PreviousNote(state.draft, index);
  if (note == 0) return;
  const NwNote& fields = *FieldsAt<NwNote>(state.draft, note);
  AdvanceCursor(state.scan, fields.value_code, fields.dots);
}

}  // namespace stavix
